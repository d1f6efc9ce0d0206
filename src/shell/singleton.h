// Singleton: a plain base class named after the class derived from it; it carries no behaviour.
#pragma once

/// Base of classes used through class-wide operations; no fields, no operations.
template <class T>
class Singleton {
public:
    Singleton() = default;
};
