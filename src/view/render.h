// The renderer: a frame as a function of a snapshot of the model and of the
// client's answers, for both displays at once.
#pragma once

#include "host/host_functions.h"
#include "model/write_back.h"
#include "present/frame.h"
#include "view/snapshot.h"

// Pure but for the client calls it makes: the same snapshot with the same
// client answers gives the same frame and the same learnt values. Given
// `mono`, it also lays out the monochrome display's frame there, from the same
// answers: the client is asked once for both.
Frame renderFrame(const Snapshot& snapshot, const TS3Functions& host, Learnt& learnt,
                  MonoFrame* mono = nullptr);
