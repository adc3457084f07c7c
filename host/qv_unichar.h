// The UTF-16 code unit every text of the framework and of its modules is
// made of.
#pragma once

using Unichar = char16_t;
