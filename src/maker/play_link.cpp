/*
 * Defines the two link pointers, both null until something assigns them.
 */
#include "maker/play_link.h"

namespace gloop {

PlayControllerLink* PlayControllerLink::Instance = nullptr;
ModeLoaderLink* ModeLoaderLink::Instance = nullptr;

}  // namespace gloop
