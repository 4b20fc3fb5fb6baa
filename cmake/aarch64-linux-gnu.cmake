# Cross-compiling the Qt-free folders, the tool and their tests for 64-bit ARM with Debian's cross
# compiler; the target's libraries come from Debian's arm64 packages beside the host's
# (scripts/install-deps.sh --cross). The tests run under user-mode emulation, with the arm64 C
# library of those packages: the cross compiler's own copy (qemu's -L /usr/aarch64-linux-gnu)
# hangs the first thread that waits on a condition variable.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The compiler searches the arm64 folders of the system itself; pkg-config must read the target's
# files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
