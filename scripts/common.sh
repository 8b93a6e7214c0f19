# What the scripts share. Everything here prints to standard error only.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc)}

# install_packages LIST...: installs what is missing of scripts/packages/LIST.txt.
install_packages() {
    local list package missing=() sudo=()
    for list in "$@"; do
        for package in $(grep -v '^#' "$root/scripts/packages/$list.txt"); do
            dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
        done
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq </dev/null >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >&2
}

# quietly COMMAND...: shows the command's output only when it fails.
quietly() {
    local output
    output=$("$@" 2>&1 </dev/null) || { echo "$output" >&2; return 1; }
}

# build FOLDER TARGET [CMAKE_OPTION]...: brings TARGET up to date, one caller at a time.
build() {
    local folder=$1 target=$2
    shift 2
    mkdir -p "$folder"
    (
        flock 9
        [ -x "$folder/layoutio" ] || echo "Building layoutio; the first time takes a few minutes." >&2
        if [ $# -gt 0 ] || [ ! -f "$folder/build.ninja" ]; then
            quietly cmake -S "$root" -B "$folder" -G Ninja "$@"
        fi
        quietly cmake --build "$folder" --target "$target" --parallel "$jobs"
    ) 9>"$folder/.lock"
}

# Prints the project's C++ files, each followed by a zero byte.
source_files() {
    find "$root" \( -path "$root/build" -o -path "$root/build-*" -o -path "$root/.git" \) -prune \
        -o \( -name '*.cpp' -o -name '*.h' \) -print0
}
