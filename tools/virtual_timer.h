// A virtual clock in place of the monotonic clock and the timerfd: time moves
// only when a test advances it or when the program blocks for a period.
#pragma once

#include <cstdint>

// Installs the virtual source; every blocking wait that finds no period
// pending advances the clock by stepMs. The count of blocking waits starts
// at 0.
void VirtualTimer_Install(uint32_t stepMs);
// The same, with every blocking wait advancing exactly one period (8333 us),
// so that no wait ever finds periods missed.
void VirtualTimer_InstallPeriodic();
void VirtualTimer_Advance(uint32_t ms);
uint32_t VirtualTimer_NowMs();
uint32_t VirtualTimer_BlockingWaits();
