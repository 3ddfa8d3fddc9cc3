// The one source of the target that makes GoogleTest's precompiled header.
