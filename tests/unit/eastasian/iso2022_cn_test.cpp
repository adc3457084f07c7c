// ISO-2022-CN: every escape and state as a table of cases, the bytes each
// plane hands its delegate (recorded by a decoder whose CNS delegate is a
// stand-in, so the CNS paths are checked whether or not "x-euc-tw" is
// registered), delegate failures, the room rules, and a script through
// every state cut at every byte into every room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/eastasian/iso2022_cn_decoder.h"
#include "host/charset_converter_manager.h"
#include "support/component_constructor.h"
#include "tests/unit/support/chunking_driver.h"

namespace kelvo::test {
namespace {

// The real GB 2312 delegate; the CNS one writes U+E000 + its last two bytes
// (and a pair for plane 7, to exercise two-unit characters), or fails on
// 0x7E 0x7E, and records what it was handed.
class RecordingDecoder : public Iso2022CnDecoder {
 public:
  std::vector<std::string>* handed = nullptr;

 protected:
  Result DecodeEucTw(const uint8_t* bytes, int32_t count, Unichar* dest, int32_t* destLength) override {
    if (handed) handed->emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    const uint8_t lead = bytes[count - 2], trail = bytes[count - 1];
    if (lead == 0xFE && trail == 0xFE) return STATUS_FAILURE;
    const bool pair = count == 4 && bytes[1] == 0xA7;
    if (*destLength < (pair ? 2 : 1)) return STATUS_MORE_OUTPUT;
    if (pair) {
      dest[0] = 0xD840;
      dest[1] = static_cast<Unichar>(0xDC00 + (trail & 0x7F));
      *destLength = 2;
    } else {
      dest[0] = static_cast<Unichar>(0xE000 + ((lead & 0x7F) << 7 | (trail & 0x7F)));
      *destLength = 1;
    }
    return STATUS_OK;
  }
};

QvPtr<UnicodeDecoder> MakeRecording(std::vector<std::string>* handed = nullptr) {
  QvPtr<UnicodeDecoder> p;
  EXPECT_EQ(CreateComponentWithInit<RecordingDecoder>(
                [&](RecordingDecoder& d) {
                  d.handed = handed;
                  return STATUS_OK;
                },
                nullptr, UnicodeDecoder::IID, p.StartAssignmentVoid()),
            STATUS_OK);
  return p;
}

Unichar Cns(uint8_t lead, uint8_t trail) { return static_cast<Unichar>(0xE000 + (lead << 7 | trail)); }

TEST(Iso2022CnDecoder, EscapesAndStates) {
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"\x1b$)A\x0e\x30\x21\x0f\x41", u"\u554A\u0041"},
      {"\x1b$)A\x41", u"\x1b$)AA"},                    // no SO at once: text
      {"\x1b$)A\x0e\x30\x21\x0f\x41\x0e\x30\x21", u"\u554AA\u554A"},  // SO again after SI
      {"\x1b\x41", u"\x1b" u"A"},
      {"\x1b$A", u"\x1b$A"},
      {"\x1b$)Z", u"\x1b$)Z"},
      {"\x1b$)G\x41", u"\x1b$)GA"},
      {"\x1b$*X", u"\x1b$*X"},
      {"\x1b$*HA", u"\x1b$*HA"},
      {"\x1b$*H\x1bX", u"\x1b$*H\x1bX"},
      {"\x1b$+X", u"\x1b$+X"},
      {"\x1b$+IA", u"\x1b$+IA"},
      {"\x1b$+K\x1bX", u"\x1b$+K\x1bX"},  // the final rebuilt from the plane
      {"\xB0\x41\x1b\xA1", u"\uFFFDA\x1b\uFFFD"},
      // GB 2312: bytes outside 0x21-0x7E as themselves; a lead with a bad
      // trail as both bytes.
      {"\x1b$)A\x0e\x20\x30\n\x0f", u" 0\n"},
      {"\x1b$)A\x0e\x30\x21\x0f \x0f", u"\u554A "},  // a second SI shifts nothing
      {"\x0f", u"\x0f"},                                // nor is there any SI before a designation
      {"\x1b$)A\x0e\x30\x21\x1b$)A\x0e\x30\x21", u"\u554A\u554A"},
      // A G1 designation while shifted out takes effect at once, still
      // shifted out, as glibc writes a change of set inside one run.
      {"\x1b$)A\x0e\x30\x21\x1b$)G\x21\x21\x1b$)A\x30\x21\x0f" "a",
       std::u16string{0x554A, Cns(0x21, 0x21), 0x554A, 'a'}},
      {"\x1b$)A\x0e\x1b$)G\x0e\x21\x21\x0f" "a", std::u16string{Cns(0x21, 0x21), 'a'}},  // SO again: no-op
      // CNS plane 1, 2 (locking after ESC N), 3 to 7 (after ESC O).
      {"\x1b$)G\x0e\x21\x21\x0f" "a", std::u16string{Cns(0x21, 0x21), 'a'}},
      {"\x1b$*H\x1bN\x21\x21\x21\x22\x0f" "a", std::u16string{Cns(0x21, 0x21), Cns(0x21, 0x22), 'a'}},
      {"\x1b$*H\x1bN\x21\x21\x0f\x1bN\x21\x22", std::u16string{Cns(0x21, 0x21), Cns(0x21, 0x22)}},
      {"\x1b$*H\x1bN\x0f\x1bX", u"X"},  // the ESC after SI is dropped
      {"\x1b$+I\x1bO\x21\x21\x0f" "a", std::u16string{Cns(0x21, 0x21), 'a'}},
      {"\x1b$+M\x1bO\x21\x21", u"\xD840\xDC21"},
      {"\x1b$+J\x1bO\x0f\x1bX\x1bO\x21\x21", std::u16string{'X', Cns(0x21, 0x21)}},
      // From a plane to another designation.
      {"\x1b$*H\x1bN\x21\x21\x1b$)A\x0e\x30\x21", std::u16string{Cns(0x21, 0x21), 0x554A}},
  };
  for (const auto& c : cases) {
    QvPtr<UnicodeDecoder> dec = MakeRecording();
    CallResult r = DecodeOnce(*dec, ToBytes(c.bytes), 32);
    EXPECT_EQ(r.status, STATUS_OK) << Hex(c.bytes);
    EXPECT_EQ(r.consumed, static_cast<int32_t>(c.bytes.size())) << Hex(c.bytes);
    EXPECT_EQ(Hex(r.text), Hex(c.text)) << Hex(c.bytes);
  }
}

TEST(Iso2022CnDecoder, BytesHandedToTheCnsDelegate) {
  const struct {
    std::string bytes;
    std::vector<std::string> handed;
  } cases[] = {
      {"\x1b$)G\x0e\x21\x21", {"\xA1\xA1"}},
      {"\x1b$*H\x1bN\x21\x21\x21\x22", {"\x8E\xA2\xA1\xA1", "\x8E\xA2\xA1\xA2"}},
      {"\x1b$+I\x1bO\x21\x21", {"\x8E\xA3\xA1\xA1"}},
      {"\x1b$+M\x1bO\x7E\x7D", {"\x8E\xA7\xFE\xFD"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> handed;
    QvPtr<UnicodeDecoder> dec = MakeRecording(&handed);
    DecodeOnce(*dec, ToBytes(c.bytes), 32);
    EXPECT_EQ(handed, c.handed) << Hex(c.bytes);
  }
}

// A delegate that fails ends the call with STATUS_UNEXPECTED before the
// trail byte, back in ASCII.
TEST(Iso2022CnDecoder, DelegateFailure) {
  QvPtr<UnicodeDecoder> dec = MakeRecording();
  CallResult r = DecodeOnce(*dec, ToBytes("\x1b$)G\x0e\x21\x21\x7E\x7E\x41"), 32);
  EXPECT_EQ(r.status, STATUS_UNEXPECTED);
  EXPECT_EQ(r.consumed, 8);  // the trail is not taken
  EXPECT_EQ(Hex(r.text), Hex(std::u16string{Cns(0x21, 0x21)}));
  r = DecodeOnce(*dec, ToBytes("\x7E\x41"), 32);
  EXPECT_EQ(Hex(r.text), Hex(u"~A"));
}

// Output room: one unit is enough for one unit (ASCII, a delegated
// character); a two-unit character waits for two; nothing is consumed
// when nothing fits.
TEST(Iso2022CnDecoder, Room) {
  QvPtr<UnicodeDecoder> dec = MakeRecording();
  CallResult r = DecodeOnce(*dec, ToBytes("AB"), 1);
  EXPECT_EQ(r.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(r.consumed, 1);
  EXPECT_EQ(Hex(r.text), Hex(u"A"));
  dec->Reset();
  r = DecodeOnce(*dec, ToBytes("\x1b$)A\x0e\x30\x21"), 1);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(Hex(r.text), Hex(u"\u554A"));
  dec->Reset();
  r = DecodeOnce(*dec, ToBytes("\x1b$+M\x1bO\x21\x21"), 1);
  EXPECT_EQ(r.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(r.consumed, 7);  // the trail waits
  r = DecodeOnce(*dec, ToBytes("\x21"), 2);
  EXPECT_EQ(Hex(r.text), Hex(u"\xD840\xDC21"));
  dec->Reset();
  r = DecodeOnce(*dec, ToBytes("\x1b$)X"), 3);  // the replay of four units
  EXPECT_EQ(r.status, STATUS_MORE_OUTPUT);
  EXPECT_EQ(r.consumed, 3);
  EXPECT_TRUE(r.text.empty());
}

TEST(Iso2022CnDecoder, ResetReturnsToAscii) {
  QvPtr<UnicodeDecoder> dec = MakeRecording();
  DecodeOnce(*dec, ToBytes("\x1b$)A\x0e\x30"), 8);
  dec->Reset();
  EXPECT_EQ(Hex(DecodeOnce(*dec, ToBytes("\x30\x21"), 8).text), Hex(u"0!"));
}

// Every state, cut at every byte into every room, gives the one-call result.
TEST(Iso2022CnDecoder, ScriptAtEveryCutAndRoom) {
  const std::string bytes =
      "a\x1b$)A\x0e\x30\x21\x20\x30\n\x0f" "b\x0e\x30\x21\x1b$)G\x0e\x21\x22\x0f" "c\x0e\x21\x23"
      "\x1b$*H\x1bN\x21\x24\x0f" "d\x1bX\x1bN\x21\x25\x1b$+M\x1bO\x21\x26\x0f\x1b" "e\x1bO\x21\x27"
      "\x1b$+I\x1bO\x21\x28\x1b\x41\x1b$*H\x1b\x42\x1b$)A\x43\xB0";
  QvPtr<UnicodeDecoder> whole = MakeRecording();
  const DecodeRun ref = DecodeWhole(*whole, bytes);
  ASSERT_EQ(ref.failure, STATUS_OK);
  for (size_t piece = 1; piece <= bytes.size(); ++piece)
    for (int32_t room = 1; room <= 3; ++room) {
      QvPtr<UnicodeDecoder> dec = MakeRecording();
      DecodeRun run = DecodeInPieces(*dec, bytes, piece, room);
      run.stalls = ref.stalls;  // replays and pairs wait for their room
      EXPECT_EQ(run, ref) << "piece " << piece << " room " << room;
    }
}

// Through the manager: GB 2312 always, CNS once "x-euc-tw" is registered.
TEST(Iso2022CnDecoder, RegisteredDelegates) {
  QvPtr<UnicodeDecoder> dec = Make<UnicodeDecoder>(CreateIso2022CnDecoder);
  CallResult r = DecodeOnce(*dec, ToBytes("\x1b$)A\x0e\x30\x21\x0f\x41"), 8);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(Hex(r.text), Hex(u"\u554A\u0041"));
  QvPtr<ConverterManager> manager;
  ASSERT_EQ(GetConverterManager(manager), STATUS_OK);
  QvPtr<UnicodeDecoder> eucTw;
  if (QV_FAILED(manager->GetDecoderByName(u"x-euc-tw", eucTw.StartAssignment())))
    GTEST_SKIP() << "x-euc-tw is not registered yet: the CNS planes have no decoder";
  dec->Reset();
  // Plane 1 0x4421 is U+4E00; plane 2 0x2121 is U+4E42.
  r = DecodeOnce(*dec, ToBytes("\x1b$)G\x0e\x44\x21\x1b$*H\x1bN\x21\x21"), 8);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(Hex(r.text), Hex(u"\u4E00\u4E42"));
}

}  // namespace
}  // namespace kelvo::test
