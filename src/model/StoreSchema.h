#pragma once

// What the store's statements share about its schema.
//
// A start is compared as the integer its stored text names. The columns hold
// text, whose order is time order only among texts of one length and sign;
// the number is time order always. The index event_start_instant covers
// exactly this expression, so every read, update and removal by time uses it.
#define TOLVANE_START_INSTANT "CAST(start AS INTEGER)"
