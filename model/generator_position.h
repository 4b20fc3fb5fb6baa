// Where the generator stands: how many steps each setup's measurement takes, and a model started
// a chosen number of steps after seeding.
//
// Every noise sample draws exactly 24 generator steps whatever the gain, and a measurement's
// readings depend only on the generator's state before it (the filter and the recorder start
// afresh), so the position before any measurement follows from the setups measured before it.
#pragma once

#include "setup.h"

#include <cstdint>

namespace detector {

class DetectorModel;

// The generator steps one measurement of the setup takes with the model's sizes: the variance
// draws its warm-up and its outputs, a count draws every sample of every trial.
std::uint64_t measurementSteps(const DetectorModel& model, Setup setup);

// The generator steps of one run of the counting setups (FTrialCount trials).
std::uint64_t countingRunSteps(const DetectorModel& model);

// Seeds the model's generator and moves it `position` steps on at once, as that many steps one
// after another would (positions wrap at 2^64, the generator's period).
void startAt(DetectorModel& model, std::uint32_t seed, std::uint64_t position);

} // namespace detector
