// Result codes shared by the framework and every converter.
#pragma once
#include <cstdint>

using Result = int32_t;

// Only the sign counts: STATUS_ILLEGAL_INPUT (0x8050000E) has the top bit set and is negative,
// while STATUS_MORE_INPUT (0x0050000C) is positive and no failure.
inline constexpr bool QV_FAILED(Result r) { return r < 0; }
// Positive codes pass as well as zero, so a caller that must tell STATUS_MORE_OUTPUT from
// STATUS_OK has to compare the code itself.
inline constexpr bool QV_SUCCEEDED(Result r) { return r >= 0; }

inline constexpr Result STATUS_OK = 0x00000000;
inline constexpr Result STATUS_EXACT_LENGTH = 0x0050000B;
inline constexpr Result STATUS_MORE_INPUT = 0x0050000C;
inline constexpr Result STATUS_MORE_OUTPUT = 0x0050000D;
// The literal exceeds the int32_t maximum; the cast keeps its 32 bits and makes the value
// negative.
inline constexpr Result STATUS_ILLEGAL_INPUT = static_cast<Result>(0x8050000Eu);
// Differs from STATUS_EXACT_LENGTH, so a comparison with one does not match the other.
inline constexpr Result STATUS_ENC_EXACT_LENGTH = 0x00500021;
inline constexpr Result STATUS_ENC_MORE_OUTPUT = 0x00500022;
// Positive, so QV_FAILED does not catch it.
inline constexpr Result STATUS_ENC_NO_MAPPING = 0x00500023;
inline constexpr Result STATUS_ENC_MORE_INPUT = 0x00500024;
inline constexpr Result STATUS_NO_CONVERTER = static_cast<Result>(0x80500001u);
inline constexpr Result STATUS_ENC_HELPER_UNAVAILABLE = static_cast<Result>(0x80500031u);
inline constexpr Result STATUS_DEC_HELPER_UNAVAILABLE = static_cast<Result>(0x80500041u);
inline constexpr Result STATUS_UNEXPECTED = static_cast<Result>(0x8000FFFFu);
inline constexpr Result STATUS_NOT_IMPLEMENTED = static_cast<Result>(0x80004001u);
inline constexpr Result STATUS_NO_INTERFACE = static_cast<Result>(0x80004002u);
inline constexpr Result STATUS_NULL_POINTER = static_cast<Result>(0x80004003u);
inline constexpr Result STATUS_FAILURE = static_cast<Result>(0x80004005u);
inline constexpr Result STATUS_OUT_OF_MEMORY = static_cast<Result>(0x8007000Eu);
inline constexpr Result STATUS_NO_AGGREGATION = static_cast<Result>(0x80040110u);
inline constexpr Result STATUS_STREAM_CLOSED = static_cast<Result>(0x80470002u);

// Framework-only failures (never produced by the converters themselves).
inline constexpr Result STATUS_FACTORY_NOT_REGISTERED = static_cast<Result>(0x80040154u);
inline constexpr Result STATUS_NOT_AVAILABLE = static_cast<Result>(0x80040111u);
inline constexpr Result STATUS_INVALID_ARG = static_cast<Result>(0x80070057u);
// Shares its upper half, 0x8007, with STATUS_INVALID_ARG and STATUS_OUT_OF_MEMORY; only the full
// value tells them apart.
inline constexpr Result STATUS_ACCESS_DENIED = static_cast<Result>(0x80070005u);
