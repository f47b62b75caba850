#pragma once
// Included right after <windows.h>: the framework's own operation names that
// windows.h turns into its A/W macros. The A functions are called by name.
#undef FindResource
#undef GetModuleHandle
#undef OutputDebugString
#undef SetCurrentDirectory
