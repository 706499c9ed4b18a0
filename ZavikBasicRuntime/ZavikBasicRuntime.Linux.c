/* The ZavikBasic runtime library for Linux: one C17 translation unit made of the
 * runtime's parts, one per group of the runtime header. */

#define _GNU_SOURCE

#include <ctype.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <float.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>
#include <wctype.h>

#include "ZavikBasicRuntime.h"

#include "RuntimeState.inl"

#include "Objects.inl"
#include "Numeric.inl"
#include "Random.inl"
#include "Strings.inl"
#include "Files.inl"
#include "TiledMaps.inl"
#include "GraphicsWindow.inl"
#include "Input.inl"
#include "GraphicsDraw.inl"
#include "ImageSprites.inl"
#include "FontText.inl"
#ifdef ZAVIKBASIC_RUNTIME_TEST_HOOKS
#include "GraphicsTestHooks.inl"
#endif
#include "MediaAudio.inl"
#include "MediaVideo.inl"
#include "Particles.inl"
#include "Physics.inl"
#include "DebugPipe.inl"

/* Last: starting and ending the program touches every other part. */
#include "Lifecycle.inl"
