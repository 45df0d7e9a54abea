#pragma once

// The tone rule's exact phase arithmetic needs 128-bit products and
// quotients. GCC and Clang provide them on 64-bit targets; a compiler without
// them stops here rather than with an obscure error further on.
#ifndef __SIZEOF_INT128__
#error "Zelvan needs a compiler with unsigned __int128 (GCC or Clang on a 64-bit target)"
#endif

using WideInteger = unsigned __int128;
