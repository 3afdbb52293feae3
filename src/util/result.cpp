// The core library starts here; Result itself is header-only.
