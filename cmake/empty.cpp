// Keeps a backend library valid while it has no sources of its own.
