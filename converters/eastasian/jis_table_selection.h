// The JIS X 0208 reading that "intl.jis0208.map" picks for the Shift_JIS,
// EUC-JP and ISO-2022-JP decoders.
#pragma once

namespace kelvo {

struct JisTableSet;

// The table set for the preference's current value: "cp932" or "ibm943"
// (ASCII case ignored) pick their sets; any other value, an unset
// preference and a host without a preferences service give the default
// set. Read on the calling thread, at construction and at every Reset, so
// a change never takes effect in the middle of a text.
const JisTableSet* SelectJisTableSet();

}  // namespace kelvo
