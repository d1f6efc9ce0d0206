// The memory floor of any program on this machine: a C program that does nothing (the loader
// and libc only).
int main(void) { return 0; }
