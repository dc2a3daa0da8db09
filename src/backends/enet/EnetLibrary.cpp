#include "backends/enet/EnetLibrary.h"

#include <enet/enet.h>

#include <mutex>

namespace {
std::mutex gMutex;
int gUsers = 0;
}  // namespace

bool EnetLibrary::Acquire() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gUsers == 0 && enet_initialize() != 0) {
        return false;
    }
    ++gUsers;
    return true;
}

void EnetLibrary::Release() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gUsers > 0 && --gUsers == 0) {
        enet_deinitialize();
    }
}
