# Sourced by test.sh and run.sh from the root of the checkout: one compiler
# cache on this machine serves every checkout, in whatever folder.
# Paths under the checkout are hashed relative to it, and the build folder's
# own path is left out of the hash.
export CCACHE_BASEDIR="$(pwd -P)"
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Needed to cache compiles that use the precompiled headers; the headers'
# timestamps change with every fresh checkout.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Results are keyed on the headers' own bytes, as the compiler's dependency
# list names them, never on the preprocessed text: a precompiled header
# records each header's checksum for #pragma once, so one made before a
# change to a comment makes that header count as new, and it is defined twice.
export CCACHE_DEPEND=1
# Keeps apart the entries made before the line above, some of which are such
# headers.
export CCACHE_NAMESPACE=depend
