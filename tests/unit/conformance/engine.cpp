/*
 * Drives a converter through text cut into pieces with limited output room and compares the result
 * with that of one call. PlansFor makes the plans, Decode and Encode carry one out on guarded
 * buffers and gather output, statuses and positions in an outcome, and the Compare functions set
 * it against the reference run. Converters carry state between calls, so the plan checks create a
 * new one for each run, while the Reset checks reuse one on purpose. A breach of the contract goes
 * into Findings and marks the outcome broken, which keeps the comparison from reporting that run
 * twice.
 */
#include "tests/unit/conformance/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kelvo::conformance {
namespace {

// Units after the room that a converter must never touch.
constexpr int32_t kGuardUnits = 16;
constexpr uint16_t kGuard = 0xFDB7;
// A converter that cannot move with this much room is stuck.
constexpr int32_t kStuckRoom = 256;

// SplitMix64: a seed gives the same sequence on every platform, so the same plans come up again.
// Each call advances the caller's state; the overflow is unsigned and wraps by definition.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The input cut as the plan says: (start, length) of each piece. An empty
// input is one empty piece, so a run always makes at least one call.
std::vector<std::pair<size_t, size_t>> Cut(size_t n, const std::vector<int32_t>& pieces) {
  // With n = 5 and pieces {2, 1} the result is (0,2), (2,1), (3,2): what the list does not cover
  // becomes one last piece, so the pieces add up to the whole input.
  std::vector<std::pair<size_t, size_t>> out;
  size_t pos = 0;
  for (int32_t len : pieces) {
    if (pos >= n) break;
    size_t l = std::min(n - pos, static_cast<size_t>(std::max(len, 0)));
    out.emplace_back(pos, l);
    pos += l;
  }
  if (pos < n || out.empty()) out.emplace_back(pos, n - pos);
  return out;
}

// A destination of `room` units between guard units, poisoned. `lead`
// guard units before it move the destination off its usual alignment and
// catch writes before its start.
template <class Unit>
class Destination {
 public:
  // Needed before each converter call, since it rebuilds guards and poison that the last call may
  // have changed. With lead 3 and room 2 the buffer is 3 guard units, 2 poisoned ones and 16
  // guards, 21 in all. It may reallocate, so a pointer taken from data() earlier is no longer
  // valid.
  void Prepare(int32_t room, uint16_t poison, int32_t lead = 0) {
    room_ = room;
    lead_ = lead;
    poison_ = static_cast<Unit>(poison);
    buf_.assign(static_cast<size_t>(lead + room) + kGuardUnits, static_cast<Unit>(kGuard));
    std::fill(buf_.begin() + lead, buf_.begin() + lead + room, poison_);
  }
  Unit* data() { return buf_.data() + lead_; }
  bool GuardIntact() const {
    for (size_t i = 0; i < buf_.size(); ++i)
      if ((i < static_cast<size_t>(lead_) || i >= static_cast<size_t>(lead_ + room_)) &&
          buf_[i] != static_cast<Unit>(kGuard))
        return false;
    return true;
  }
  // Units between the reported length and the end of the room that changed.
  bool TailUntouched(int32_t written) const {
    // A negative length is raised to 0 so the index stays inside the buffer. A unit written with
    // the poison's own value looks untouched; PlansFor varies the poison from plan to plan, so
    // another plan can show it.
    for (int32_t i = std::max(written, 0); i < room_; ++i)
      if (buf_[lead_ + i] != poison_) return false;
    return true;
  }

 private:
  std::vector<Unit> buf_;
  int32_t room_ = 0;
  int32_t lead_ = 0;
  Unit poison_{};
};

// A copy of one piece of input that ends exactly where its allocation ends,
// so AddressSanitizer sees any read past it; `shift` units before it move
// it off its usual alignment, for fast paths that read blocks.
template <class Unit>
class Piece {
 public:
  // The shift counts units, not bytes: with 16-bit units a shift of 3 moves the start by 6 bytes.
  Piece(const Unit* src, size_t n, int32_t shift)
      : buf_(new Unit[n + static_cast<size_t>(shift)]), data_(buf_.get() + shift) {
    std::fill(buf_.get(), data_, static_cast<Unit>(0x5A));
    if (n) std::memcpy(data_, src, n * sizeof(Unit));
  }
  const Unit* get() const { return data_; }
  Unit operator[](size_t i) const { return data_[i]; }

 private:
  std::unique_ptr<Unit[]> buf_;
  // Initialised from buf_, so it must stay declared after it; it owns nothing.
  Unit* data_;
};

std::string Num(int64_t v) { return std::to_string(v); }

// A room of 0 in the list stands for ample room, and an empty list means ample room for each call
// (RoomChooser::Next).
Plan Cuts(std::vector<int32_t> pieces, std::vector<int32_t> rooms) {
  Plan p;
  p.pieces = std::move(pieces);
  p.rooms = std::move(rooms);
  return p;
}

bool IsHighSurrogate(Unichar u) { return u >= 0xD800 && u <= 0xDBFF; }

// The room of the next call: what the plan says, unless the last call made
// no progress, in which case the caller tries more room.
struct RoomChooser {
  const Plan& plan;
  size_t call = 0;
  int32_t grown = 0;
  int32_t Next(int32_t ample) {
    // A grown room wins over the plan and does not use up an entry of its list, so a retry keeps
    // the rotation in step. Rooms {1, 0} give 1, ample, 1, ample and so on; the size of ample
    // comes from the caller.
    if (grown) return grown;
    int32_t r = plan.rooms.empty() ? 0 : plan.rooms[call++ % plan.rooms.size()];
    return r > 0 ? r : ample;
  }
  // Returns false once even kStuckRoom did not help.
  bool NoProgress(int32_t room) {
    // After a stuck call with room 1 the retries get 2, 4, 8 and so on up to 256; a converter
    // stuck at 256 or more is given up.
    if (room >= kStuckRoom) return false;
    grown = std::min(std::max(room * 2, 2), kStuckRoom);
    return true;
  }
  void Progress() { grown = 0; }
};

// Its output is a fixed six bytes that cannot be split. The rooms 1 to 5 of PlansFor are too small
// for it, so an encoder has to hold the bytes or ask for more room.
class BracketFallback final : public FallbackEncoder {
 public:
  Result QueryInterface(const QvID& iid, void** result) override {
    if (!result) return STATUS_NULL_POINTER;
    if (iid == qvISupports::IID) {
      *result = static_cast<qvISupports*>(this);
      AddRef();
      return STATUS_OK;
    }
    *result = nullptr;
    return STATUS_NO_INTERFACE;
  }
  uint32_t AddRef() override { return ++count_; }
  uint32_t Release() override {
    if (--count_ == 0) {
      // Set back to 1 so that an AddRef and Release pair made during destruction cannot reach zero
      // again and delete the object twice. After the delete count_ no longer exists, hence the
      // literal 0 below.
      count_ = 1;
      delete this;
      return 0;
    }
    return count_;
  }
  Result Convert(Unichar ch, char* dest, int32_t* destLength) override {
    // All six bytes or none: a short room writes nothing and reports 0, so the encoder can ask
    // again with more.
    if (*destLength < 6) {
      *destLength = 0;
      return STATUS_ENC_MORE_OUTPUT;
    }
    static const char kHex[] = "0123456789ABCDEF";
    dest[0] = '[';
    // Takes four bits at a time from the top down: for U+20AC the shifts 12, 8, 4 and 0 give 2, 0,
    // A and C, so [20AC] is written.
    for (int i = 0; i < 4; ++i) dest[1 + i] = kHex[(ch >> (12 - 4 * i)) & 0xF];
    dest[5] = ']';
    *destLength = 6;
    return STATUS_OK;
  }

 private:
  ~BracketFallback() = default;
  // Starts with no owner; the QvPtr in MakeBracketFallback has to take the first reference.
  uint32_t count_ = 0;
};

}  // namespace

QvPtr<FallbackEncoder> MakeBracketFallback() { return QvPtr<FallbackEncoder>(new BracketFallback); }

void Findings::Add(std::string what) { items_.push_back(std::move(what)); }

std::string Findings::Summary(size_t max) const {
  std::string s;
  for (size_t i = 0; i < items_.size() && i < max; ++i) s += items_[i] + "\n";
  if (items_.size() > max) s += "... and " + Num(static_cast<int64_t>(items_.size() - max)) + " more\n";
  return s;
}

// Identifies the plan in a finding. The piece list stops after 12 entries because a long input may
// have one per unit, and the switches appear only when set.
std::string Plan::Describe() const {
  std::string s = "pieces {";
  for (size_t i = 0; i < pieces.size() && i < 12; ++i) {
    if (i) s += ',';
    s += Num(pieces[i]);
  }
  if (pieces.size() > 12) s += ",...";
  s += "} rooms {";
  for (size_t i = 0; i < rooms.size(); ++i) {
    if (i) s += ',';
    s += rooms[i] ? Num(rooms[i]) : std::string("ample");
  }
  s += "}";
  if (finishRoom) s += " finish room " + Num(finishRoom);
  if (emptyCalls) s += " +empty calls";
  if (zeroRoomProbes) s += " +zero-room probes";
  if (recover) s += " +recovery";
  if (shift) s += " +shifted by " + Num(shift);
  return s;
}

std::string Hex(const Bytes& bytes, size_t max) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < bytes.size() && i < max; ++i) {
    // Where char is signed, a byte from 0x80 up would be extended without the cast: E9 would
    // become FFFFFFE9 and be cut to FFF by the small buffer.
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(bytes[i]));
    if (i) s += ' ';
    s += b;
  }
  if (bytes.size() > max) s += " ...(" + Num(static_cast<int64_t>(bytes.size())) + " bytes)";
  return "[" + s + "]";
}

std::string Hex(const Text& text, size_t max) {
  std::string s;
  char b[8];
  for (size_t i = 0; i < text.size() && i < max; ++i) {
    std::snprintf(b, sizeof b, "%04X", static_cast<unsigned>(text[i]));
    if (i) s += ' ';
    s += b;
  }
  if (text.size() > max) s += " ...(" + Num(static_cast<int64_t>(text.size())) + " units)";
  return "[" + s + "]";
}

std::string StatusName(Result r) {
  switch (r) {
    case STATUS_OK: return "STATUS_OK";
    case STATUS_EXACT_LENGTH: return "STATUS_EXACT_LENGTH";
    case STATUS_MORE_INPUT: return "STATUS_MORE_INPUT";
    case STATUS_MORE_OUTPUT: return "STATUS_MORE_OUTPUT";
    case STATUS_ILLEGAL_INPUT: return "STATUS_ILLEGAL_INPUT";
    case STATUS_ENC_EXACT_LENGTH: return "STATUS_ENC_EXACT_LENGTH";
    case STATUS_ENC_MORE_OUTPUT: return "STATUS_ENC_MORE_OUTPUT";
    case STATUS_ENC_NO_MAPPING: return "STATUS_ENC_NO_MAPPING";
    case STATUS_ENC_MORE_INPUT: return "STATUS_ENC_MORE_INPUT";
    case STATUS_UNEXPECTED: return "STATUS_UNEXPECTED";
    case STATUS_NOT_IMPLEMENTED: return "STATUS_NOT_IMPLEMENTED";
    case STATUS_OUT_OF_MEMORY: return "STATUS_OUT_OF_MEMORY";
    case STATUS_DEC_HELPER_UNAVAILABLE: return "STATUS_DEC_HELPER_UNAVAILABLE";
    case STATUS_ENC_HELPER_UNAVAILABLE: return "STATUS_ENC_HELPER_UNAVAILABLE";
    default: {
      char b[16];
      std::snprintf(b, sizeof b, "0x%08X", static_cast<unsigned>(r));
      return b;
    }
  }
}

// Feeds the pieces of the plan to one decoder, in order and with no Reset at the cuts, so a
// character split by a cut has to be carried in the decoder. Returns at the first contract breach
// with broken set. A decoding failure is no breach: it is recorded, and with plan.recover the run
// goes on behind it.
DecodeOutcome Decode(UnicodeDecoder& dec, const Bytes& in, const Plan& plan, Findings& findings,
                     const std::string& what) {
  DecodeOutcome o;
  Destination<Unichar> dest;
  RoomChooser rooms{plan};
  // Returns nothing itself; the callers use the comma operator to record the breach first and then
  // hand back the outcome gathered so far.
  auto fail = [&](const std::string& why) {
    findings.Add(what + ", " + plan.Describe() + ": " + why);
    o.broken = true;
  };

  size_t skip = 0;  // bytes a recovery skips into the next piece
  for (auto [start, len] : Cut(in.size(), plan.pieces)) {
    Piece<char> piece(in.data() + start, len, plan.shift);
    // Usually 0. When a failure is reported at the very end of a piece, the byte to skip belongs
    // to the next one: a first piece of 4 bytes failing at byte 4 makes resume 5 and skip 1.
    size_t s = std::min(skip, len);
    skip -= s;
    bool pieceDone = false;
    while (!pieceDone) {
      // With probes on, a call without room comes before the real one. It may take input into the
      // decoder's state, so s moves and the real call continues from there with what is left.
      for (int probe = plan.zeroRoomProbes ? 1 : 0; probe >= 0; --probe) {
        int32_t room = probe ? 0 : rooms.Next(static_cast<int32_t>(2 * (len - s) + 64));
        int32_t srcLen = static_cast<int32_t>(len - s);
        int32_t destLen = room;
        dest.Prepare(room, plan.poison, plan.shift);
        Result r = dec.Convert(piece.get() + s, &srcLen, dest.data(), &destLen);
        std::string at = " (call at byte " + Num(static_cast<int64_t>(start + s)) + ", room " + Num(room) +
                         ", status " + StatusName(r) + ")";
        // The order of the checks matters: destLen must be known to lie between 0 and room before
        // TailUntouched and append use it as an index and a length.
        if (!dest.GuardIntact()) return fail("wrote past the destination" + at), o;
        if (destLen < 0 || destLen > room)
          return fail("reported destLength " + Num(destLen) + " for a room of " + Num(room) + at), o;
        if (!dest.TailUntouched(destLen))
          return fail("wrote beyond the reported destLength " + Num(destLen) + at), o;
        int32_t given = static_cast<int32_t>(len - s);
        if (QV_FAILED(r)) {
          // The reported count may point one byte before this call (a bad
          // byte right after a held lead byte), never past its input.
          if (srcLen > given || srcLen < -1)
            return fail("reported srcLength " + Num(srcLen) + " of " + Num(given) + at), o;
          o.out.append(dest.data(), destLen);
          // The position in the whole input. If byte 7 is a held lead byte and the bad byte 8
          // starts this call, srcLen -1 gives 8 - 1 = 7, and a recovery resumes at 8, the bad byte
          // itself.
          int64_t failAt = static_cast<int64_t>(start + s) + srcLen;
          if (!o.failed) o.failAt = failAt;
          o.failed = true;
          o.end = r;
          o.failures.push_back({failAt, r, o.out.size()});
          if (!plan.recover) return o;
          // Repeated failures at one place would otherwise never leave the loop; the limit is one
          // failure per byte plus one.
          if (o.failures.size() > in.size() + 1) return fail("keeps failing without moving on" + at), o;
          // Go on as a caller does: Reset, skip one byte past the count.
          dec.Reset();
          size_t resume = static_cast<size_t>(failAt + 1);
          if (resume > start + len) {
            skip = resume - (start + len);
            s = len;
            pieceDone = true;
          } else {
            s = resume - start;
          }
          rooms.Progress();
          // Leaves the probe loop too, so after a failed probe no real call follows in this round;
          // the next round works out position and room anew.
          break;
        }
        if (srcLen < 0 || srcLen > given)
          return fail("reported srcLength " + Num(srcLen) + " of " + Num(given) + at), o;
        o.out.append(dest.data(), destLen);
        if (o.out.size() > 16 * in.size() + 256) return fail("writes without end" + at), o;
        s += srcLen;
        // Without room the decoder may still swallow input, but must not write. If it claims to be
        // finished, all bytes must be taken; with STATUS_MORE_OUTPUT the rest stays for the real
        // call. The status of such a probe is not kept in o.end.
        if (probe) {
          if (destLen != 0) return fail("wrote with no room" + at), o;
          if (r != STATUS_OK && r != STATUS_MORE_INPUT && r != STATUS_MORE_OUTPUT)
            return fail("unexpected status with no room" + at), o;
          if (r != STATUS_MORE_OUTPUT && s != len)
            return fail("left " + Num(static_cast<int64_t>(len - s)) + " bytes unconsumed" + at), o;
          continue;
        }
        o.end = r;
        if (r == STATUS_OK || r == STATUS_MORE_INPUT) {
          // Both statuses promise that the piece is used up; with STATUS_MORE_INPUT the incomplete
          // character is held in the decoder, not in the caller's buffer.
          if (s != len) return fail("left " + Num(static_cast<int64_t>(len - s)) + " bytes unconsumed" + at), o;
          rooms.Progress();
          pieceDone = true;
        } else if (r == STATUS_MORE_OUTPUT) {
          // Only a call that neither read nor wrote counts as stuck. A full destination is
          // progress, and the next call gets its room from the plan again.
          if (srcLen == 0 && destLen == 0) {
            if (!rooms.NoProgress(room)) return fail("makes no progress even with ample room" + at), o;
          } else {
            rooms.Progress();
          }
        } else {
          return fail("unexpected status" + at), o;
        }
      }
    }
    if (plan.emptyCalls) {
      // A zero-length array gives a non-null pointer with nothing readable behind it, so
      // AddressSanitizer can catch a read. The call must leave a held character as it is; a
      // decoder that drops it shows up in the comparison.
      std::unique_ptr<char[]> none(new char[0]);
      int32_t srcLen = 0;
      int32_t destLen = 4;
      dest.Prepare(4, plan.poison);
      Result r = dec.Convert(none.get(), &srcLen, dest.data(), &destLen);
      std::string at = " (empty call after byte " + Num(static_cast<int64_t>(start + len)) + ", status " +
                       StatusName(r) + ")";
      if (!dest.GuardIntact()) return fail("wrote past the destination" + at), o;
      if (srcLen != 0 || destLen != 0 || !dest.TailUntouched(0))
        return fail("an empty call consumed " + Num(srcLen) + " and wrote " + Num(destLen) + at), o;
      if (r != STATUS_OK && r != STATUS_MORE_INPUT) return fail("unexpected status" + at), o;
    }
  }
  return o;
}

// Unlike in Decode, a failure ends the run at once, whereas an unmappable character is part of a
// normal run: its position is noted and the loop goes on behind it. Finish closes the text, and
// its bytes count towards the output.
EncodeOutcome Encode(UnicodeEncoder& enc, const Text& in, const Plan& plan, Findings& findings,
                     const std::string& what) {
  EncodeOutcome o;
  Destination<char> dest;
  RoomChooser rooms{plan};
  auto fail = [&](const std::string& why) {
    findings.Add(what + ", " + plan.Describe() + ": " + why);
    o.broken = true;
  };
  // The last call ended holding a high surrogate (STATUS_ENC_MORE_INPUT). If
  // the next unit is no low half, the held one is the unmappable character:
  // it is reported at the next call's start, counting nothing of that call.
  bool heldHigh = false;
  for (auto [start, len] : Cut(in.size(), plan.pieces)) {
    Piece<Unichar> piece(in.data() + start, len, plan.shift);
    size_t s = 0;
    bool pieceDone = false;
    // An empty call after the piece runs through the same loop once.
    bool emptyCallPending = plan.emptyCalls;
    while (!pieceDone) {
      for (int probe = plan.zeroRoomProbes ? 1 : 0; probe >= 0; --probe) {
        int32_t room = probe ? 0 : rooms.Next(static_cast<int32_t>(16 * (len - s) + 64));
        int32_t srcLen = static_cast<int32_t>(len - s);
        int32_t destLen = room;
        dest.Prepare(room, plan.poison, plan.shift);
        Result r = enc.Convert(piece.get() + s, &srcLen, dest.data(), &destLen);
        std::string at = " (call at unit " + Num(static_cast<int64_t>(start + s)) + ", room " + Num(room) +
                         ", status " + StatusName(r) + ")";
        if (!dest.GuardIntact()) return fail("wrote past the destination" + at), o;
        if (destLen < 0 || destLen > room)
          return fail("reported destLength " + Num(destLen) + " for a room of " + Num(room) + at), o;
        if (!dest.TailUntouched(destLen))
          return fail("wrote beyond the reported destLength " + Num(destLen) + at), o;
        int32_t given = static_cast<int32_t>(len - s);
        if (srcLen < 0 || srcLen > given)
          return fail("reported srcLength " + Num(srcLen) + " of " + Num(given) + at), o;
        o.out.append(dest.data(), destLen);
        if (o.out.size() > 64 * in.size() + 1024) return fail("writes without end" + at), o;
        const bool wasHeld = heldHigh;
        // A call that takes no input leaves a held surrogate held, so the flag changes only when
        // units were consumed or a loss was reported. The old value is saved first, because the
        // check of STATUS_ENC_NO_MAPPING has to know what was held when this call began.
        if (srcLen > 0 || r == STATUS_ENC_NO_MAPPING) heldHigh = r == STATUS_ENC_MORE_INPUT;
        if (QV_FAILED(r)) {
          o.failed = true;
          o.end = r;
          o.failAt = static_cast<int64_t>(start + s) + srcLen;
          return o;
        }
        s += srcLen;
        if (probe && destLen != 0) return fail("wrote with no room" + at), o;
        if (r == STATUS_OK || r == STATUS_ENC_MORE_INPUT) {
          if (s != len) return fail("left " + Num(static_cast<int64_t>(len - s)) + " units unconsumed" + at), o;
          // len is tested first because piece[len - 1] does not exist for an empty piece. The
          // whole piece is looked at, not the rest from s, so the extra empty call may repeat the
          // status for a surrogate taken earlier.
          if (r == STATUS_ENC_MORE_INPUT && !(len > 0 && IsHighSurrogate(piece[len - 1])) && !probe)
            return fail("STATUS_ENC_MORE_INPUT without a high surrogate at the end of the input" + at), o;
          if (!probe) {
            o.end = r;
            rooms.Progress();
            pieceDone = true;
          }
        } else if (r == STATUS_ENC_NO_MAPPING) {
          if (srcLen < 1 && !wasHeld)
            return fail("STATUS_ENC_NO_MAPPING without consuming the character" + at), o;
          // s already includes srcLen, so this is the last unit taken. For D83D and 0041 in two
          // pieces the second call reports the loss with srcLen 0: 1 + 0 - 1 = 0, the held
          // surrogate, and 0041 is still to be converted.
          o.unmappable.push_back(static_cast<int64_t>(start + s) - 1);
          if (!probe) {
            o.end = r;
            rooms.Progress();
            pieceDone = s == len;
          }
        } else if (r == STATUS_ENC_MORE_OUTPUT) {
          if (probe) continue;
          o.end = r;
          if (srcLen == 0 && destLen == 0) {
            if (!rooms.NoProgress(room)) return fail("makes no progress even with ample room" + at), o;
          } else {
            rooms.Progress();
            // All input taken: the bytes still held go out with the next
            // Convert or with Finish.
            pieceDone = s == len;
          }
        } else {
          return fail("unexpected status" + at), o;
        }
        // Sends the finished piece round once more. s equals len by now, so the encoder gets
        // srcLen 0, and bytes it still holds may come out here.
        if (pieceDone && emptyCallPending) {
          emptyCallPending = false;
          pieceDone = false;
        }
      }
    }
  }

  // Finish, as often as it asks for more room.
  size_t before = o.out.size();
  // RoomChooser keeps a reference, so this plan must live as long as the loop below. Its single
  // entry makes the rotation repeat the same room; an empty list means 256.
  Plan finishPlan;
  if (plan.finishRoom) finishPlan.rooms = {plan.finishRoom};
  RoomChooser fr{finishPlan};
  for (;;) {
    int32_t room = fr.Next(256);
    int32_t destLen = room;
    dest.Prepare(room, plan.poison, plan.shift);
    Result r = enc.Finish(dest.data(), &destLen);
    std::string at = " (Finish with room " + Num(room) + ", status " + StatusName(r) + ")";
    if (!dest.GuardIntact()) return fail("wrote past the destination" + at), o;
    if (destLen < 0 || destLen > room)
      return fail("reported destLength " + Num(destLen) + " for a room of " + Num(room) + at), o;
    if (!dest.TailUntouched(destLen)) return fail("wrote beyond the reported destLength " + Num(destLen) + at), o;
    o.out.append(dest.data(), destLen);
    if (o.out.size() - before > 1024) return fail("Finish writes without end" + at), o;
    if (QV_FAILED(r)) {
      o.failed = o.failedInFinish = true;
      o.end = r;
      break;
    }
    if (r == STATUS_OK) break;
    if (r != STATUS_ENC_MORE_OUTPUT) return fail("unexpected status" + at), o;
    // A closing sequence of three bytes that Finish does not split cannot go out with room 1 or 2;
    // the chooser then offers 4 and it is written whole.
    if (destLen == 0) {
      if (!fr.NoProgress(room)) return fail("Finish makes no progress even with ample room" + at), o;
    } else {
      fr.Progress();
    }
  }
  // For the report only. Whether held bytes leave in Convert or in Finish depends on the rooms, so
  // CompareEncodes does not compare this count.
  o.finishBytes = o.out.size() - before;
  return o;
}

namespace {

template <class Seq>
size_t FirstDifference(const Seq& a, const Seq& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return n;
}

// Shows twelve units starting up to four before the difference: for 10 it starts at 6. The callers
// pass a position no greater than the length of s, which keeps substr from throwing.
template <class Seq>
std::string Around(const Seq& s, size_t at) {
  size_t from = at > 4 ? at - 4 : 0;
  return Hex(Seq(s.substr(from, 12))) + " from " + Num(static_cast<int64_t>(from));
}

}  // namespace

void CompareDecodes(const DecodeOutcome& ref, const DecodeOutcome& got, FailureModel model,
                    const std::string& what, Findings& findings) {
  if (ref.broken || got.broken) return;
  auto describe = [](const DecodeOutcome& o) {
    std::string s = Num(static_cast<int64_t>(o.out.size())) + " units, " + StatusName(o.end);
    for (size_t i = 0; i < o.failures.size() && i < 3; ++i)
      s += (i ? ", " : ", failed with ") + StatusName(o.failures[i].code) + " at byte " + Num(o.failures[i].at) +
           " after " + Num(static_cast<int64_t>(o.failures[i].unitsBefore)) + " units";
    if (o.failures.size() > 3) s += ", ...";
    return s;
  };
  std::string versus = " (one call: " + describe(ref) + "; this plan: " + describe(got) + ")";
  // Under kPrefix a failure may come earlier or later depending on the cuts, so the outputs are
  // compared over their common length, and one being shorter is no finding. When neither run
  // failed, the strict comparison below applies.
  if (model == FailureModel::kPrefix && (ref.failed || got.failed)) {
    size_t d = FirstDifference(ref.out, got.out);
    if (d < std::min(ref.out.size(), got.out.size()))
      findings.Add(what + ": output differs at unit " + Num(static_cast<int64_t>(d)) + ": one call " +
                   Around(ref.out, d) + ", this plan " + Around(got.out, d) + versus);
    return;
  }
  // Failures are compared with their positions, codes and the units written before them. A
  // difference here returns at once, so one cause does not give a second finding about the output.
  if (ref.failures != got.failures || ref.end != got.end) {
    findings.Add(what + ": outcome differs" + versus);
    return;
  }
  if (ref.out != got.out) {
    size_t d = FirstDifference(ref.out, got.out);
    findings.Add(what + ": output differs at unit " + Num(static_cast<int64_t>(d)) + ": one call " +
                 Around(ref.out, d) + ", this plan " + Around(got.out, d) + versus);
  }
}

void CompareEncodes(const EncodeOutcome& ref, const EncodeOutcome& got, const std::string& what,
                    Findings& findings) {
  if (ref.broken || got.broken) return;
  auto describe = [](const EncodeOutcome& o) {
    std::string s = Num(static_cast<int64_t>(o.out.size())) + " bytes (" +
                    Num(static_cast<int64_t>(o.finishBytes)) + " from Finish), " +
                    Num(static_cast<int64_t>(o.unmappable.size())) + " unmappable";
    if (o.failed) s += ", " + StatusName(o.end) + (o.failedInFinish ? " in Finish" : " at unit " + Num(o.failAt));
    return s;
  };
  std::string versus = " (one call: " + describe(ref) + "; this plan: " + describe(got) + ")";
  // The end status is compared for failed runs only: after a good run it holds the last status of
  // Convert, which may be STATUS_ENC_MORE_OUTPUT in a small room and STATUS_OK in an ample one.
  if (ref.failed != got.failed || (ref.failed && (ref.end != got.end || ref.failAt != got.failAt ||
                                                  ref.failedInFinish != got.failedInFinish))) {
    findings.Add(what + ": outcome differs" + versus);
    return;
  }
  if (ref.unmappable != got.unmappable) {
    size_t d = FirstDifference(ref.unmappable, got.unmappable);
    // The first difference may lie just past the end of the shorter list, which then has nothing
    // to show and prints none.
    auto at = [&](const std::vector<int64_t>& v) { return d < v.size() ? Num(v[d]) : std::string("none"); };
    findings.Add(what + ": unmappable characters differ: one call reports " + at(ref.unmappable) +
                 ", this plan " + at(got.unmappable) + versus);
  }
  if (ref.out != got.out) {
    size_t d = FirstDifference(ref.out, got.out);
    findings.Add(what + ": output differs at byte " + Num(static_cast<int64_t>(d)) + ": one call " +
                 Around(ref.out, d) + ", this plan " + Around(got.out, d) + versus);
  }
}

// Gives the same plans for the same n, seed and flag. They set cuts, rooms and extra calls;
// whether to recover from failures is left to the caller.
std::vector<Plan> PlansFor(size_t n, uint64_t seed, bool zeroRoomProbes) {
  static constexpr uint16_t kPoisons[] = {0xA5A5, 0x0000, 0xFFFF};
  static constexpr int32_t kFinishRooms[] = {0, 1, 2, 3};
  std::vector<Plan> plans;
  auto add = [&](Plan p) {
    // The cycles of 3, 8 and 4 run side by side over the plan's number, counted from 0: plan 9
    // gets poison 0xA5A5, shift 1 and finish room 1. A finish room set beforehand is kept.
    p.poison = kPoisons[plans.size() % 3];
    p.shift = static_cast<int32_t>(plans.size() % 8);
    if (!p.finishRoom) p.finishRoom = kFinishRooms[plans.size() % 4];
    plans.push_back(std::move(p));
  };
  const std::vector<int32_t> ones(n ? n : 1, 1);

  for (int32_t room = 1; room <= 5; ++room) add(Cuts({}, {room}));
  if (n <= 8) {
    // Every cut of the input, with ample room and with the smallest rooms.
    for (uint32_t mask = 1; n > 1 && mask < (1u << (n - 1)); ++mask) {
      // Bit i of mask cuts after unit i. For n = 4 and mask 0b101 the list is {1, 2}, and Cut adds
      // the last piece of 1. len goes to 0 at a cut because the loop's ++len follows.
      std::vector<int32_t> pieces;
      int32_t len = 1;
      for (size_t i = 0; i + 1 < n; ++i, ++len)
        if (mask & (1u << i)) pieces.push_back(len), len = 0;
      // Eight units can be cut in 127 ways, so three rooms for each make 381 plans; the number
      // doubles with each further unit, hence the limit on n.
      for (int32_t room : {0, 1, 2}) add(Cuts(pieces, {room}));
    }
  } else {
    add(Cuts(ones, {}));
    uint64_t state = seed ^ (n * 0x2545F4914F6CDD1Dull);
    for (int k = 0; k < 6; ++k) {
      Plan p;
      // Pieces of 1 to 3 units in the first three plans, of 1 to 17 in the others. The last one
      // may reach past n; Cut shortens it.
      int32_t maxPiece = k < 3 ? 3 : 17;
      for (size_t sum = 0; sum < n;) {
        int32_t len = 1 + static_cast<int32_t>(SplitMix(state) % maxPiece);
        p.pieces.push_back(len);
        sum += len;
      }
      static constexpr int32_t kRooms[] = {1, 2, 3, 4, 7, 0};
      for (int i = 0; i < 7; ++i) p.rooms.push_back(kRooms[SplitMix(state) % 6]);
      add(std::move(p));
    }
  }
  Plan empties = Cuts(ones, {1});
  empties.emptyCalls = true;
  add(empties);
  Plan finish = Cuts(ones, {2, 1, 3});
  finish.finishRoom = 1;
  add(finish);
  if (zeroRoomProbes) {
    // Rooms alternate between 1 and ample, each real call preceded by one without room. In a long
    // input all that follows the first nine units is one piece.
    Plan probes = Cuts(n > 8 ? std::vector<int32_t>{3, 1, 5} : ones, {1, 0});
    probes.zeroRoomProbes = true;
    add(probes);
  }
  return plans;
}

void CheckDecoderPlans(const DecoderFactory& make, const std::vector<Bytes>& inputs, const DecoderTraits& traits,
                       uint64_t seed, Findings& findings) {
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Bytes& in = inputs[i];
    std::string what = "input " + Num(static_cast<int64_t>(i)) + " " + Hex(in);
    QvPtr<UnicodeDecoder> first = make();
    if (!first) return findings.Add("cannot create the decoder");
    // Where failures are a property of the bytes, the run goes on past
    // each as callers do, so the bytes after a failure are checked too.
    bool recover = traits.failures == FailureModel::kExact;
    Plan oneCall;
    oneCall.recover = recover;
    DecodeOutcome ref = Decode(*first, in, oneCall, findings, what + " in one call");
    if (traits.canonical) ref.out = traits.canonical(ref.out);
    for (Plan plan : PlansFor(in.size(), seed + i, traits.zeroRoom)) {
      plan.recover = recover;
      QvPtr<UnicodeDecoder> dec = make();
      DecodeOutcome got = Decode(*dec, in, plan, findings, what);
      // Both sides go through the same rewriting, so a spelling the contract leaves open does not
      // count as a difference.
      if (traits.canonical) got.out = traits.canonical(got.out);
      CompareDecodes(ref, got, traits.failures, what + ", " + plan.Describe(), findings);
      if (findings.size() > 40) return;
    }
  }
}

void CheckDecoderReset(const DecoderFactory& make, const std::vector<Bytes>& inputs, const Bytes& fresh,
                       Findings& findings) {
  QvPtr<UnicodeDecoder> first = make();
  if (!first) return findings.Add("cannot create the decoder");
  DecodeOutcome ref = Decode(*first, fresh, Plan{}, findings, "fresh text in one call");
  Plan small = Cuts({5, 3}, {3});
  // Every input up to 64 of them, else every k-th: the short cut-off
  // characters are spread over the list.
  size_t step = inputs.size() > 64 ? inputs.size() / 64 : 1;
  // 200 inputs give a step of 3, so 67 of them are tried.
  for (size_t i = 0; i < inputs.size(); i += step) {
    const Bytes& in = inputs[i];
    // Cut after the first bytes, in the middle and before the last byte:
    // where partial characters and shift states are held.
    for (size_t cut : {size_t{1}, size_t{2}, in.size() / 2, in.size() ? in.size() - 1 : 0, in.size()}) {
      if (cut > in.size()) continue;
      QvPtr<UnicodeDecoder> dec = make();
      // Breaches in the text before the Reset are the concern of CheckDecoderPlans; here that text
      // only serves to put the decoder into some state.
      Findings ignored;
      Decode(*dec, in.substr(0, cut), Plan{}, ignored, "");
      Result r = dec->Reset();
      std::string what = "Reset after " + Hex(in.substr(0, cut));
      if (r != STATUS_OK) findings.Add(what + " returned " + StatusName(r));
      CompareDecodes(ref, Decode(*dec, fresh, Plan{}, findings, what), FailureModel::kExact,
                     what + ", then the fresh text " + Hex(fresh), findings);
      // And under a plan that splits the fresh text too.
      dec->Reset();
      CompareDecodes(ref, Decode(*dec, fresh, small, findings, what), FailureModel::kExact,
                     what + " twice, then the fresh text " + small.Describe(), findings);
      if (findings.size() > 40) return;
    }
  }
}

void CheckDecoderMaxLength(const DecoderFactory& make, const std::vector<Bytes>& inputs, Findings& findings) {
  for (const Bytes& in : inputs) {
    QvPtr<UnicodeDecoder> dec = make();
    if (!dec) return findings.Add("cannot create the decoder");
    // -1 is no valid answer, so a decoder that returns success without setting the length is
    // caught as well.
    int32_t max = -1;
    Result r = dec->GetMaxLength(in.data(), static_cast<int32_t>(in.size()), &max);
    if (QV_FAILED(r) || max < 0) {
      findings.Add("GetMaxLength(" + Num(static_cast<int64_t>(in.size())) + ") gave " + StatusName(r) + " and " +
                   Num(max));
      continue;
    }
    DecodeOutcome o = Decode(*dec, in, Plan{}, findings, "one call");
    // Units written before a failure count too. A broken outcome has its own finding already, so
    // its size is not judged.
    if (!o.broken && o.out.size() > static_cast<size_t>(max))
      findings.Add("input " + Hex(in) + " gave " + Num(static_cast<int64_t>(o.out.size())) +
                   " units in one call, GetMaxLength promised at most " + Num(max));
  }
}

void CheckEncoderPlans(const EncoderFactory& make, const std::vector<Text>& inputs, uint64_t seed,
                       Findings& findings) {
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Text& in = inputs[i];
    std::string what = "input " + Num(static_cast<int64_t>(i)) + " " + Hex(in);
    QvPtr<UnicodeEncoder> first = make();
    if (!first) return findings.Add("cannot create the encoder");
    EncodeOutcome ref = Encode(*first, in, Plan{}, findings, what + " in one call");
    // The probes are always on here: no quirk excuses an encoder from calls without room.
    for (const Plan& plan : PlansFor(in.size(), seed + i, true)) {
      QvPtr<UnicodeEncoder> enc = make();
      EncodeOutcome got = Encode(*enc, in, plan, findings, what);
      CompareEncodes(ref, got, what + ", " + plan.Describe(), findings);
      if (findings.size() > 40) return;
    }
  }
}

void CheckEncoderReset(const EncoderFactory& make, const std::vector<Text>& inputs, const Text& fresh,
                       Findings& findings) {
  QvPtr<UnicodeEncoder> first = make();
  if (!first) return findings.Add("cannot create the encoder");
  EncodeOutcome ref = Encode(*first, fresh, Plan{}, findings, "fresh text in one call");
  for (const Text& in : inputs) {
    for (size_t cut : {size_t{1}, in.size() / 2, in.size()}) {
      if (cut > in.size()) continue;
      Text head = in.substr(0, cut);
      // Held state of every kind: a high surrogate at the end of the input,
      // bytes pending for lack of room (a room of 1), a shift state left
      // open (no Finish).
      for (int32_t room : {1, 0}) {
        QvPtr<UnicodeEncoder> enc = make();
        Destination<char> dest;
        int32_t r0 = room ? room : static_cast<int32_t>(16 * head.size() + 64);
        dest.Prepare(r0, 0);
        int32_t srcLen = static_cast<int32_t>(head.size());
        int32_t destLen = r0;
        // Called once and directly, not through Encode, which would go on until the input is used
        // up and then call Finish, leaving little for Reset to clear. Its status is of no
        // interest.
        enc->Convert(head.data(), &srcLen, dest.data(), &destLen);
        Result r = enc->Reset();
        std::string what = "Reset after " + Hex(head) + " with room " + Num(room);
        if (r != STATUS_OK) findings.Add(what + " returned " + StatusName(r));
        // Encode ends with Finish, so pending bytes or a shift state that survived the Reset can
        // show up at either end of the fresh text.
        CompareEncodes(ref, Encode(*enc, fresh, Plan{}, findings, what), what + ", then the fresh text " + Hex(fresh),
                       findings);
        if (findings.size() > 40) return;
      }
    }
  }
}

void CheckEncoderMaxLength(const EncoderFactory& make, const std::vector<Text>& inputs, Findings& findings) {
  for (const Text& in : inputs) {
    QvPtr<UnicodeEncoder> enc = make();
    if (!enc) return findings.Add("cannot create the encoder");
    int32_t max = -1;
    Result r = enc->GetMaxLength(in.data(), static_cast<int32_t>(in.size()), &max);
    if (QV_FAILED(r) || max < 0) {
      findings.Add("GetMaxLength(" + Num(static_cast<int64_t>(in.size())) + ") gave " + StatusName(r) + " and " +
                   Num(max));
      continue;
    }
    // One Convert from the initial state; Finish's closing bytes are not
    // counted by GetMaxLength.
    Destination<char> dest;
    // A generous room rather than max itself, so an encoder that exceeds its promise can do so and
    // be measured.
    int32_t room = static_cast<int32_t>(16 * in.size() + 64);
    dest.Prepare(room, 0);
    int32_t srcLen = static_cast<int32_t>(in.size());
    int32_t destLen = room;
    r = enc->Convert(in.data(), &srcLen, dest.data(), &destLen);
    if (r == STATUS_ENC_NO_MAPPING) continue;  // only part of the input was looked at
    if (destLen > max)
      findings.Add("input " + Hex(in) + " gave " + Num(destLen) + " bytes in one Convert, GetMaxLength promised at most " +
                   Num(max));
  }
}

}  // namespace kelvo::conformance
