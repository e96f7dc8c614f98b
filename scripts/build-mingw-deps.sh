#!/usr/bin/env bash
# Builds the picture libraries that movies are decoded with (libjpeg-turbo,
# libpng, giflib) for 64-bit Windows, from Debian's own source packages, as
# static libraries under PREFIX (default build/mingw-deps). Debian ships these
# libraries for Linux only; building its sources keeps the Windows program on
# the same releases and security fixes as the native one.
#
# Does nothing when PREFIX already holds a build made by this same script.
# Only the libraries and their headers are built: no tools, tests or manuals.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build/mingw-deps}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
stamp="$prefix/.built-$(sha256sum "$0" | cut -c1-16)"
[ -f "$stamp" ] && exit 0

cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar
cflags=(-O2 -g0 -DNDEBUG)
jobs=${JOBS:-2}

work="$prefix/work"
rm -rf "$work" "$prefix/include" "$prefix/lib" "$prefix"/.built-*
mkdir -p "$work/apt/lists/partial" "$prefix/include" "$prefix/lib"

# A private apt configuration that knows the machine's own mirrors as source
# mirrors, so nothing in /etc needs changing.
i=0
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    i=$((i + 1))
    case "$f" in
        *.sources) sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/$i.sources" ;;
        *) sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$work/apt/$i.list" ;;
    esac
done
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt"
          -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
          -o APT::Sandbox::User=root -o Acquire::Retries=3)
mkdir -p "$work/apt/cache/archives/partial"
echo "mingw deps: reading Debian's source lists"
apt-get "${apt_opts[@]}" update -qq || echo "mingw deps: some source lists could not be read" >&2

# Unpacks the newest version of a source package that the mirrors can serve
# (a security update may be listed before every mirror holds it) and prints
# its folder.
fetch() {
    local pkg=$1 ver
    local versions
    versions=$(apt-cache "${apt_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -urV)
    [ -n "$versions" ] || { echo "mingw deps: no source package $pkg" >&2; return 1; }
    for ver in $versions; do
        rm -rf "$work/get" && mkdir -p "$work/get"
        if (cd "$work/get" && apt-get "${apt_opts[@]}" source -qq --only-source "$pkg=$ver" >/dev/null 2>"$work/get.log"); then
            local dir
            dir=$(find "$work/get" -mindepth 1 -maxdepth 1 -type d | head -n1)
            rm -rf "$work/$pkg" && mv "$dir" "$work/$pkg"
            echo "mingw deps: $pkg $ver" >&2
            echo "$pkg $ver" >>"$work/versions"
            echo "$work/$pkg"
            return 0
        fi
        echo "mingw deps: $pkg $ver could not be fetched: $(tail -n1 "$work/get.log")" >&2
    done
    return 1
}

# Compiles the named C files of a source folder into one static library.
archive() {
    local src=$1 lib=$2; shift 2
    local objs=()
    for c in "$@"; do
        "$cc" "${cflags[@]}" -I"$src" -I/usr/x86_64-w64-mingw32/include -c "$src/$c" -o "$src/${c%.c}.o"
        objs+=("$src/${c%.c}.o")
    done
    "$ar" rcs "$prefix/lib/$lib" "${objs[@]}"
}

jpeg=$(fetch libjpeg-turbo)
cmake -S "$jpeg" -B "$jpeg/out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF >"$work/jpeg-configure.log"
cmake --build "$jpeg/out" --target jpeg-static -j"$jobs" >"$work/jpeg-build.log"
cp "$jpeg/out/libjpeg.a" "$prefix/lib/libjpeg.a"
cp "$jpeg/out/jconfig.h" "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$prefix/include/"

png=$(fetch libpng1.6)
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
archive "$png" libpng.a png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c \
        pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"

gif=$(fetch giflib)
archive "$gif" libgif.a dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c
cp "$gif/gif_lib.h" "$prefix/include/"

mv "$work/versions" "$prefix/versions.txt"
rm -rf "$work"
touch "$stamp"
echo "mingw deps: built in $prefix"
