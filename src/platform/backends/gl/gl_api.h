// The one place the renderer gets its GL declarations from (GL ES 2 natively and on the web).
#pragma once

#include <GLES2/gl2.h>

#ifndef GL_UNSIGNED_INT
#define GL_UNSIGNED_INT 0x1405
#endif
