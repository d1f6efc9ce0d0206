// The reference walk of the frame-loop benchmark, compiled apart from the items it calls.
#include "bare_loop.h"

namespace bench {

void runBareUpdates(std::vector<BareItem*>& list) {
    bool removed = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        BareItem* c = list[i];
        if (!c || !c->started || !c->enabled) continue;
        c->update();
        if (list[i] != c) continue;  // removed during its own update
        if (!c->wantsUpdate) {
            list[i] = nullptr;
            removed = true;
        }
    }
    if (!removed) return;
    std::size_t w = 0;
    for (BareItem* c : list)
        if (c) list[w++] = c;
    list.resize(w);
}

}  // namespace bench
