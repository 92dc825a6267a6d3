#pragma once

// Registers the compiled-in icons (tool bar and application icon). Resources in the static
// core library are only linked in when referenced; safe to call more than once.
void initialiseIconResources();
