# Builds the tree for 32-bit x86 (i386) on an x86-64 Debian machine:
#
#   cmake -S . -B build/i386 -G Ninja -DCMAKE_BUILD_TYPE=Release \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake
#
# The compilers are the x86-64 ones in their multilib mode (gcc-multilib,
# g++-multilib); libraries and Qt's CMake packages are the i386 ones
# (scripts/install-deps.sh --i386). Qt's host tools (moc, uic, rcc) are the
# x86-64 ones: Debian builds its i386 Qt natively, so its CMake packages name
# the tools in /usr/lib/qt6/libexec, which qt6-base-dev-tools ("Multi-Arch:
# foreign") installs once for every architecture, and Qt does not ask for
# QT_HOST_PATH even though naming a system makes this a cross build to CMake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# SSE arithmetic instead of the x87 unit: x87 registers keep extra bits, so
# single-precision results (printed floats, image geometry) would differ from
# the 64-bit build's. i386 Qt WebEngine needs SSE3 anyway.
# 64-bit file offsets: without them stat() fails (EOVERFLOW) on a file over
# 2 GiB or with a large inode number, where the 64-bit build reads its size or
# refuses it by its limits. (time_t stays 32 bits: libarchive's interface uses
# it; dates go through Qt's 64-bit types.)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# With the architecture named, CMake searches the i386 folders of /usr for
# libraries and packages and never the x86-64 ones; pkg-config likewise.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
