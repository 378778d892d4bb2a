#include "platform/core/RunLoop.h"

#include <cstdio>

int main() {
    core::RunLoop::main();
    std::puts("velnorit: platform booted");
    return 0;
}
