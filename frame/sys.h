// The one way out of the process: every end, orderly or not, comes here.
#pragma once

[[noreturn]] void Sys_Exit(int status);
