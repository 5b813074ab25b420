#!/usr/bin/env bash
# Builds the Debian packages kestrel (the desktop host with its embedded interface) and
# kestrel-service from an existing native build, as staged trees packed with dpkg-deb.
#   packaging/build-packages.sh NATIVE_BUILD_DIR OUT_DIR
# Prints the paths of the two packages.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
NATIVE=$(cd "$1" && pwd)
OUT=$(mkdir -p "$2" && cd "$2" && pwd)
MAINTAINER="Kestrel maintainers <packages@kestrel.ch>"
HOST_BIN="$NATIVE/host/kestrel"
SERVICE_BIN="$NATIVE/service/kestrel-service"

die() { echo "build-packages: $*" >&2; exit 1; }

UPSTREAM=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$NATIVE/CMakeCache.txt")
[ -n "$UPSTREAM" ] || die "no project version in $NATIVE/CMakeCache.txt"
VERSION="$UPSTREAM-1"
ARCH=$(dpkg --print-architecture)
# Every date and file time in the packages is the last commit's, so a rebuild is identical.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)}
DATE=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)

for bin in "$HOST_BIN" "$SERVICE_BIN"; do
  [ -x "$bin" ] || die "$bin is missing: build the host and the service first"
  # The tests build sanitized copies of the libraries; what ships must never link them.
  if readelf -d "$bin" | grep -Eq 'NEEDED.*lib(a|ub|t|l)san'; then die "$bin is a sanitizer build"; fi
done

STAGE=$(mktemp -d "$OUT/.stage.XXXXXX")
trap 'rm -rf "$STAGE"' EXIT

put() { # mode source target
  install -D -m "$1" "$2" "$3"
}
put_binary() { # source target
  install -d "$(dirname "$2")"
  strip --strip-unneeded --remove-section=.comment --remove-section=.note -o "$2" "$1"
  chmod 0755 "$2"
}
put_gzipped() { # mode source target(.gz)
  install -d "$(dirname "$3")"
  gzip -9n <"$2" >"$3"
  chmod "$1" "$3"
}
put_template() { # mode source target
  install -d "$(dirname "$3")"
  sed -e "s/@VERSION@/$UPSTREAM/g" -e "s/@DATE@/$DATE/g" "$2" >"$3"
  chmod "$1" "$3"
}
put_docs() { # package-root package copyright-file
  local doc="$1/usr/share/doc/$2"
  put 0644 "$HERE/$2/lintian-overrides" "$1/usr/share/lintian/overrides/$2"
  put 0644 "$3" "$doc/copyright"
  sed -e "s/@VERSION@/$VERSION/" -e "s/@MAINTAINER@/$MAINTAINER/" \
    -e "s/@DATE_RFC2822@/$(date -u -R -d "@$SOURCE_DATE_EPOCH")/" "$HERE/changelog.in" >"$STAGE/changelog"
  put_gzipped 0644 "$STAGE/changelog" "$doc/changelog.Debian.gz"
}

# The runtime libraries' packages, from the binaries' needs (dpkg-shlibdeps reads the shlibs
# and symbols files of the installed library packages, never the build's).
shlib_depends() { # binary...
  local work="$STAGE/shlibdeps"
  mkdir -p "$work/debian"
  printf 'Source: kestrel\n\nPackage: kestrel\nArchitecture: any\n' >"$work/debian/control"
  (cd "$work" && dpkg-shlibdeps -O "$@" 2>/dev/null) | sed -n 's/^shlibs:Depends=//p'
}

finish() { # package-root package section depends description-file [recommends]
  local root=$1 package=$2 size
  find "$root" -type d -exec chmod 0755 {} +
  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z | xargs -0 md5sum) >"$STAGE/md5sums"
  install -D -m 0644 "$STAGE/md5sums" "$root/DEBIAN/md5sums"
  size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
  {
    echo "Package: $package"
    echo "Source: kestrel"
    echo "Version: $VERSION"
    echo "Architecture: $ARCH"
    echo "Maintainer: $MAINTAINER"
    echo "Installed-Size: $size"
    echo "Depends: $4"
    [ -z "${6:-}" ] || echo "Recommends: $6"
    echo "Section: $3"
    echo "Priority: optional"
    cat "$5"
  } >"$root/DEBIAN/control"
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$root" "$OUT/${package}_${VERSION}_${ARCH}.deb" >/dev/null
  echo "$OUT/${package}_${VERSION}_${ARCH}.deb"
}

# --- kestrel: the desktop host ----------------------------------------------------------------
K="$STAGE/kestrel"
put_binary "$HOST_BIN" "$K/usr/bin/kestrel"
put 0644 "$HERE/kestrel/ch.kestrel.desktop.desktop" "$K/usr/share/applications/ch.kestrel.desktop.desktop"
put_template 0644 "$HERE/kestrel/ch.kestrel.desktop.metainfo.xml.in" \
  "$K/usr/share/metainfo/ch.kestrel.desktop.metainfo.xml"
put 0644 "$HERE/kestrel/kestrel.svg" "$K/usr/share/icons/hicolor/scalable/apps/ch.kestrel.desktop.svg"
for size in 16 22 24 32 48 64 128 256 512; do
  dir="$K/usr/share/icons/hicolor/${size}x${size}/apps"
  install -d "$dir"
  rsvg-convert -w "$size" -h "$size" "$HERE/kestrel/kestrel.svg" -o "$dir/ch.kestrel.desktop.png"
  chmod 0644 "$dir/ch.kestrel.desktop.png"
done
put_template 0644 "$HERE/kestrel/kestrel.1" "$STAGE/kestrel.1"
put_gzipped 0644 "$STAGE/kestrel.1" "$K/usr/share/man/man1/kestrel.1.gz"
node "$HERE/copyright.mjs" >"$STAGE/kestrel.copyright"
put_docs "$K" kestrel "$STAGE/kestrel.copyright"
# https to the service is checked against the system's trust store, which ca-certificates fills.
finish "$K" kestrel misc "$(shlib_depends "$K/usr/bin/kestrel"), ca-certificates" \
  "$HERE/kestrel/description" gnome-keyring

# --- kestrel-service --------------------------------------------------------------------------
S="$STAGE/kestrel-service"
put_binary "$SERVICE_BIN" "$S/usr/sbin/kestrel-service"
put 0644 "$HERE/kestrel-service/kestrel-service.conf" "$S/etc/kestrel-service/kestrel-service.conf"
put 0644 "$HERE/kestrel-service/kestrel-service.service" "$S/lib/systemd/system/kestrel-service.service"
put_template 0644 "$HERE/kestrel-service/kestrel-service.8" "$STAGE/kestrel-service.8"
put_gzipped 0644 "$STAGE/kestrel-service.8" "$S/usr/share/man/man8/kestrel-service.8.gz"
put_docs "$S" kestrel-service "$HERE/copyright"
for script in postinst prerm postrm; do
  put 0755 "$HERE/kestrel-service/$script" "$S/DEBIAN/$script"
done
echo /etc/kestrel-service/kestrel-service.conf >"$STAGE/conffiles"
put 0644 "$STAGE/conffiles" "$S/DEBIAN/conffiles"
finish "$S" kestrel-service net "$(shlib_depends "$S/usr/sbin/kestrel-service"), adduser" \
  "$HERE/kestrel-service/description"
