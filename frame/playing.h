// The playing pass: one step of the running game per turn of the mode loop.
#pragma once

void Playing_Pass();
