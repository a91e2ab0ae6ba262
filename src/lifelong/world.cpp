/*
 * Maps an event kind to its fixed lowercase word; the return after the switch answers values
 * outside the enumerators.
 */
#include "lifelong/world.h"

const char* event_name(EventKind kind) {
  switch (kind) {
    case EventKind::Revealed: return "revealed";
    case EventKind::Skipped: return "skipped";
    case EventKind::Assigned: return "assigned";
    case EventKind::Appeared: return "appeared";
    case EventKind::Delivered: return "delivered";
    case EventKind::Visited: return "visited";
  }
  return "revealed";
}
