// Single-byte decoding by independent converters, for differential tests:
// glibc iconv and ICU. 0xFFFF marks a byte the peer does not decode.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvo::testing {

inline constexpr uint32_t kPeerUndefined = 0xFFFF;

// The peer named "iconv NAME" or "icu NAME" decoding each of the 256 bytes
// alone; nullopt when the peer is missing here (ICU not linked, or an iconv
// without that charset).
std::optional<std::array<uint32_t, 256>> PeerDecodeEachByte(const std::string& peer);

// glibc iconv decoding one byte sequence to one UTF-16 unit (kPeerUndefined otherwise).
uint32_t IconvDecodeOne(const std::string& charset, const std::string& bytes);

}  // namespace kelvo::testing
