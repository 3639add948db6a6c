// The four music tracks, written as scores for the Song sequencer: chords per bar, bass and drum
// patterns as 16-step strings, melodies in scale degrees. Each ends where it begins (the last
// bar turns around into the first), so the loop point is also a musical one.
//
// Melody notation: tokens separated by spaces, '|' marks a bar line (checked).
//   5      scale degree 5 in the melody's base octave      5'  5''  an octave / two up
//   5,     an octave down                                 #4  b7   raised / lowered
//   5:3    lasting 3 sixteenths (a length sticks until changed; the first defaults to 2)
//   -:4    a rest of 4 sixteenths
// Pattern notation (16 characters a bar, repeating): for drums X = accent, x = normal,
// o = ghost, . = silence; for bass R = root, r = root an octave up, 5 = fifth, 3 = third,
// 7 = seventh, '-' holds the previous note one more sixteenth, '.' = silence.
#include <array>

#include "art/generators.h"
#include "platform/audio/synth/dsp.h"
#include "platform/audio/synth/music.h"

namespace sc::synth::gen {
namespace {

using music::Instrument;
using music::Kind;
using music::Song;

// Semitones above the key for degrees 1 to 7; Melody looks them up with degree - 1. The minor
// scale has the low seventh (10), so a tune that wants the leading note has to write #7.
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

// Chord qualities. Intervals lists each one, but Third and Seventh name only the exceptions and
// give 4 and 10 to the rest, so a new quality must be checked against all three.
enum class Q { Maj, Min, Maj7, Min7, Dom7, Sus4, Dom7Sus4 };

// Stored relative to the key: in the menu track (key 62) vi has root 9, which is midi 71, a B.
struct Chord {
  int root;  // semitones above the key
  Q q;
};

std::vector<int> Intervals(Q q) {
  switch (q) {
    case Q::Maj: return {0, 4, 7};
    case Q::Min: return {0, 3, 7};
    case Q::Maj7: return {0, 4, 7, 11};
    case Q::Min7: return {0, 3, 7, 10};
    case Q::Dom7: return {0, 4, 7, 10};
    case Q::Sus4: return {0, 5, 7};
    case Q::Dom7Sus4: return {0, 5, 7, 10};
  }
  // Reached only by a value outside the enum; it is then treated as a major triad.
  return {0, 4, 7};
}

// Suspended chords have no third, so a '3' in a bass pattern plays their fourth, 5 semitones up.
int Third(Q q) { return q == Q::Min || q == Q::Min7 ? 3 : q == Q::Sus4 || q == Q::Dom7Sus4 ? 5 : 4; }
// Triads get 10 as well, so a '7' in a bass pattern adds a minor seventh to a plain chord.
int Seventh(Q q) { return q == Q::Maj7 ? 11 : 10; }

// Close voicing of a chord inside [low, low+12), picked for the smallest movement from `prev`.
std::vector<int> Voice(int key, const Chord& c, int low, const std::vector<int>& prev) {
  // Tries twelve starting pitches, stacks the chord's tones upward from each, which produces its
  // inversions, and keeps the cheapest. The start stays below low + 12, while the notes may lie up
  // to 11 semitones above the start.
  std::vector<int> ivs = Intervals(c.q);
  std::vector<int> best;
  int bestCost = 1 << 30;
  for (int base = low; base < low + 12; ++base) {
    std::vector<int> v;
    for (int iv : ivs) {
      int pc = ((key + c.root + iv) % 12 + 12) % 12;
      // The first pitch at or above `base` with that pitch class. For key 62, root 0 and interval
      // 11, pc is 1; from base 57 this gives 57 + 4 = 61. The added 12 keeps the remainder from
      // going negative.
      int m = base + ((pc - base) % 12 + 12) % 12;
      v.push_back(m);
    }
    std::sort(v.begin(), v.end());
    int cost = 0;
    // With as many notes as before, the cost is the total movement: A minor as 60, 64, 69 goes to
    // F major as 60, 65, 69 at cost 1. With no previous chord, or one of another size, the lowest
    // note is drawn toward low + 4 instead. All candidates have the same size, so the two kinds of
    // cost are never compared with each other.
    if (prev.size() == v.size()) {
      for (size_t k = 0; k < v.size(); ++k) cost += std::abs(v[k] - prev[k]);
    } else {
      cost = std::abs(v.front() - (low + 4)) * 2;
    }
    // Strictly less, so on a tie the lowest starting pitch wins and the result is repeatable.
    if (cost < bestCost) {
      bestCost = cost;
      best = v;
    }
  }
  return best;
}

// Folds the root into midi 36 to 47 whatever the key: key 57 with root 8 is 65, which becomes 36 +
// 5 = 41.
int BassRoot(int key, const Chord& c) { return 36 + ((key + c.root) % 12 + 12) % 12; }

// The chord of each bar.
struct Score {
  // Held by reference, so the Song must outlive the Score; each track keeps both as locals of one
  // function.
  Song& song;
  // Chords, bass and arpeggios follow this, but Melody takes its own base. To transpose a track,
  // move both by the same amount; in these tracks the base is an octave above the key.
  int key;  // midi of the key's root
  // Must be filled before Bass, Comp or Arp runs, because At takes the bar modulo this size. A
  // short list repeats: with mission 2's four chords, bar 17 gets entry 1.
  std::vector<Chord> bars;
  const Chord& At(int bar) const { return bars[size_t(bar) % bars.size()]; }
};

// Melody in scale degrees from bar `fromBar` (0-based), expected to fill `barCount` bars.
void Melody(Score& s, int inst, const std::array<int, 7>& scale, int base, int fromBar, int barCount,
            std::string_view text, float legato = 0.92f) {
  // `step` is the position in sixteenths from the start of the song, not of the phrase. Whole
  // sixteenths are exact in a float, which is what lets the bar checks below compare with !=
  // directly.
  float step = float(fromBar * 16), len = 2.0f;
  int bar = 0;
  size_t i = 0;
  auto problem = [&](const std::string& what) { s.song.Problem("melody at bar " + std::to_string(fromBar + 1) + ": " + what); };
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    // Trailing spaces leave nothing to read; without this break an empty token would be reported
    // as a bad note.
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    std::string_view tok = text.substr(i, j - i);
    i = j;
    if (tok == "|") {
      ++bar;
      // For a phrase from bar 4, the first bar line must fall at step 80. The check only reports:
      // the position is not realigned, so one wrong length also upsets the later bar lines.
      if (step != float((fromBar + bar) * 16)) problem("bar " + std::to_string(bar) + " does not fill 16 steps");
      continue;
    }
    size_t colon = tok.find(':');
    std::string_view pitch = tok.substr(0, colon);
    // The new length outlives this token, even when the token is a rest. atof gives 0 for text
    // that is not a number; the position then stands still and the bar check notices.
    if (colon != std::string_view::npos) len = float(std::atof(std::string(tok.substr(colon + 1)).c_str()));
    if (pitch != "-") {
      int acc = 0, oct = 0, degree = 0;
      for (char ch : pitch) {
        // The marks may stand before or after the digit and they add up, so 5'' is two octaves
        // higher.
        if (ch == '#') acc++;
        else if (ch == 'b') acc--;
        else if (ch == '\'') oct++;
        else if (ch == ',') oct--;
        else if (ch >= '1' && ch <= '7') degree = ch - '0';
      }
      if (degree == 0) {
        problem("bad note '" + std::string(tok) + "'");
      } else {
        // With base 69 in the minor scale, #7 is 69 + 10 + 1 = 80; with base 74 in the major
        // scale, 1' is 74 + 12 = 86.
        int midi = base + scale[size_t(degree - 1)] + 12 * oct + acc;
        bool onBeat = std::fmod(step, 4.0f) == 0.0f;
        // The note sounds for a little less than its slot, while the position below advances by
        // the full length, so `legato` changes the articulation and never the timing. Notes on a
        // quarter beat are played louder.
        s.song.Note(inst, midi, step, len * legato, onBeat ? 1.0f : 0.85f);
      }
    }
    step += len;
  }
  // Phrases do not end with a bar line, so the last bar is checked here, together with the number
  // of bars.
  if (step != float((fromBar + barCount) * 16))
    problem("fills " + std::to_string(step / 16.0f - float(fromBar)) + " bars, expected " + std::to_string(barCount));
}

// Any character not listed gives 0, which Drums treats as silence, so a mistyped letter drops a
// hit without a report.
float Velocity(char c) { return c == 'X' ? 1.0f : c == 'x' ? 0.72f : c == 'o' ? 0.4f : 0.0f; }

// A drum pattern (16 characters a bar, repeating) over bars [from, to).
void Drums(Score& s, int inst, std::string_view pattern, int from, int to, float pan = 0.0f) {
  for (int bar = from; bar < to; ++bar)
    for (int k = 0; k < 16; ++k) {
      // Counted from `from`, so a pattern starts at its first character wherever the section
      // begins, and one longer than 16 characters runs on into the next bar. The pattern must not
      // be empty, as its size is the divisor.
      char c = pattern[size_t(((bar - from) * 16 + k) % int(pattern.size()))];
      if (float v = Velocity(c); v > 0.0f) s.song.Hit(inst, float(bar * 16 + k), v, pan);
    }
}

// A bass pattern over bars [from, to), following each bar's chord.
void Bass(Score& s, int inst, std::string_view pattern, int from, int to, float legato = 0.9f) {
  for (int bar = from; bar < to; ++bar) {
    const Chord& c = s.At(bar);
    int root = BassRoot(s.key, c);
    for (int k = 0; k < 16; ++k) {
      char ch = pattern[size_t(((bar - from) * 16 + k) % int(pattern.size()))];
      int midi;
      switch (ch) {
        case 'R': midi = root; break;
        case 'r': midi = root + 12; break;
        case '5': midi = root + 7; break;
        case '3': midi = root + Third(c.q); break;
        case '7': midi = root + Seventh(c.q); break;
        // Silence and hold marks start no note: this moves on to the next step of the loop, so
        // `midi` is always set when it is used below.
        default: continue;
      }
      // Counts the '-' marks that follow but stops at the end of the bar, because the next bar may
      // have another chord. "R-" lasts 2 steps and sounds for 1.8 at the default legato.
      int len = 1;
      while (k + len < 16 && pattern[size_t(((bar - from) * 16 + k + len) % int(pattern.size()))] == '-') ++len;
      s.song.Note(inst, midi, float(bar * 16 + k), float(len) * legato, k % 4 == 0 ? 1.0f : 0.82f);
    }
  }
}

// Step and length are in sixteenths, counted from the start of the bar; one list is replayed in
// each bar of the section.
struct Hit {
  float step, len, vel;
};

// Chords over bars [from, to): each rhythm hit plays the bar's chord voiced near `low`,
// its notes spread across the stereo field.
void Comp(Score& s, int inst, const std::vector<Hit>& rhythm, int from, int to, int low, float spread) {
  // Carries the voicing from bar to bar so the chords move smoothly. It starts empty on each call,
  // so a part resumed by a second call is voiced afresh.
  std::vector<int> prev;
  for (int bar = from; bar < to; ++bar) {
    std::vector<int> v = Voice(s.key, s.At(bar), low, prev);
    prev = v;
    for (const Hit& h : rhythm) s.song.Chord(inst, v, float(bar * 16) + h.step, h.len, h.vel, spread);
  }
}

// A 16th-note arpeggio over bars [from, to) through the chord tones (indices into the voicing
// repeated up the octaves), alternating slightly left and right.
void Arp(Score& s, int inst, const std::array<int, 16>& order, int from, int to, int low, float gate) {
  std::vector<int> prev;
  for (int bar = from; bar < to; ++bar) {
    std::vector<int> v = Voice(s.key, s.At(bar), low, prev);
    prev = v;
    for (int k = 0; k < 16; ++k) {
      int idx = order[size_t(k)];
      // Indices past the voicing wrap round and climb an octave: over the triad 60, 64, 69, index
      // 3 is 72 and index 5 is 81. Over a four-note chord index 3 is still its top note, so one
      // order gives different shapes on triads and sevenths.
      int midi = v[size_t(idx) % v.size()] + 12 * (idx / int(v.size()));
      // A gate above 1 lets a note ring into the next one; the tracks use 1.2 to 1.5.
      s.song.Note(inst, midi, float(bar * 16 + k), gate, k % 4 == 0 ? 1.0f : 0.7f, (k & 1) ? 0.3f : -0.3f);
    }
  }
}

// Sets only the kind and the gain; whatever a track does not assign afterwards keeps Instrument's
// own default.
Instrument Make(Kind kind, float gain) {
  Instrument in;
  in.kind = kind;
  in.gain = gain;
  return in;
}

}  // namespace

// ---- menu: relaxed, D major, 90 bpm, electric piano, warm pad, flute ------------------------

PcmClip MusicMenu() {
  // Twelve bars of four beats at 90 bpm last 32 seconds. The bar count has to agree with the
  // ranges given to the parts below.
  Song song("music_menu", 90.0f, 12);
  Score s{song, 62, {}};
  const Chord I{0, Q::Maj7}, iii{4, Q::Min7}, IV{5, Q::Maj7}, Vsus{7, Q::Dom7Sus4}, vi{9, Q::Min7}, V7{7, Q::Dom7};
  s.bars = {I, iii, IV, Vsus, I, iii, IV, Vsus, vi, iii, IV, V7};

  Instrument keys = Make(Kind::Keys, 0.42f);
  keys.attack = 0.003f, keys.decay = 1.1f, keys.sustain = 0.0f, keys.release = 0.25f;
  keys.drive = 1.5f, keys.filterDecay = 0.35f, keys.reverbSend = 0.35f, keys.delaySend = 0.08f;
  Instrument pad = Make(Kind::Pad, 0.16f);
  pad.attack = 0.7f, pad.decay = 1.0f, pad.sustain = 0.8f, pad.release = 1.0f;
  pad.cutoff = 1100.0f, pad.q = 0.6f, pad.detune = 9.0f, pad.reverbSend = 0.45f;
  Instrument bass = Make(Kind::SoftBass, 0.55f);
  bass.attack = 0.008f, bass.decay = 0.5f, bass.sustain = 0.6f, bass.release = 0.08f, bass.drive = 1.3f;
  Instrument flute = Make(Kind::Flute, 0.34f);
  flute.attack = 0.05f, flute.decay = 0.3f, flute.sustain = 0.85f, flute.release = 0.2f;
  flute.cutoff = 3500.0f, flute.vibrato = 14.0f, flute.delaySend = 0.3f, flute.reverbSend = 0.45f;
  Instrument kick = Make(Kind::Kick, 0.55f);
  kick.decay = 0.22f, kick.drive = 1.2f, kick.tune = 0.95f;
  Instrument rim = Make(Kind::Rim, 0.26f);
  rim.pan = 0.15f, rim.reverbSend = 0.25f;
  Instrument shaker = Make(Kind::Shaker, 0.2f);
  shaker.decay = 0.045f, shaker.pan = 0.35f;
  Instrument crash = Make(Kind::Crash, 0.1f);
  crash.decay = 1.3f, crash.pan = -0.3f, crash.reverbSend = 0.3f;
  Instrument tom = Make(Kind::Tom, 0.38f);
  tom.decay = 0.25f, tom.reverbSend = 0.2f;

  int iKeys = song.Add(keys), iPad = song.Add(pad), iBass = song.Add(bass), iFlute = song.Add(flute);
  int iKick = song.Add(kick), iRim = song.Add(rim), iShaker = song.Add(shaker), iCrash = song.Add(crash);
  // The three toms share every setting but the tuning, so each Add has to come after its own tune
  // line.
  tom.tune = 1.35f;
  int iTomHi = song.Add(tom);
  tom.tune = 1.1f;
  int iTomMid = song.Add(tom);
  tom.tune = 0.85f;
  int iTomLo = song.Add(tom);

  // The hits cover steps 0 to 5, 6 to 10 and 10 to 15, so the piano leaves short gaps over a pad
  // that holds the whole bar.
  Comp(s, iKeys, {{0, 5, 0.8f}, {6, 4, 0.55f}, {10, 5, 0.68f}}, 0, 12, 57, 0.5f);
  Comp(s, iPad, {{0, 16, 1.0f}}, 0, 12, 50, 0.7f);
  Bass(s, iBass, "R-----R.5---R.5.", 0, 12);
  Drums(s, iKick, "X.........x.....", 0, 12);
  Drums(s, iRim, "....x.......x...", 0, 11);
  // The last bar drops the rim's second hit at step 12, where the tom fill plays.
  Drums(s, iRim, "....x...........", 11, 12);
  Drums(s, iShaker, "o.x.o.x.o.x.o.x.", 0, 12);
  for (int bar : {0, 4, 8}) song.Hit(iCrash, float(bar * 16), 1.0f);
  // Turnaround fill in the last bar, back into the top.
  for (auto [step, inst] : {std::pair{8, iTomHi}, {10, iTomMid}, {12, iTomLo}, {14, iTomLo}})
    song.Hit(inst, float(11 * 16 + step), step == 14 ? 0.6f : 0.8f);

  const int base = 74;  // degree 1 = D5
  // The flute waits until bar 4, so the loop opens with four bars of accompaniment. Its first bar
  // adds up as 4 + 2 + 2 + 6 + 2 = 16.
  Melody(s, iFlute, kMajor, base, 4, 4,
         "3:4 5:2 7:2 1':6 7:2 | 5:6 3:2 2:4 3:4 | 4:2 6:2 1':4 3':6 2':2 | 1':6 7:2 5:8");
  Melody(s, iFlute, kMajor, base, 8, 4,
         "-:2 6:2 1':2 3':4 2':2 1':4 | 7:4 5:4 3:6 5:2 | 6:3 5:3 4:2 6:4 1':4 | 2':4 1':4 7:6 -:2");

  song.SetDelay(3.0f, 0.35f, 0.45f);
  song.SetReverb(2.2f, 0.55f);
  // Comes last, once all the notes and effect settings are in the song.
  return song.Render();
}

// ---- mission 1: driving, A minor, 124 bpm, four-on-the-floor, pumping bass and arp ----------

PcmClip MusicMission1() {
  // Sixteen bars at 124 bpm, about 31 seconds.
  Song song("music_mission_1", 124.0f, 16);
  Score s{song, 57, {}};
  const Chord i{0, Q::Min}, VI{8, Q::Maj}, III{3, Q::Maj}, VII{10, Q::Maj}, V{7, Q::Maj};
  // The four-chord round plays three times, then the last four bars change to end on V, which
  // leads back to i.
  s.bars = {i, VI, III, VII, i, VI, III, VII, i, VI, III, VII, VI, VII, i, V};

  Instrument kick = Make(Kind::Kick, 0.9f);
  // The kick is the part marked as ducking; bass, arp and pad are marked as ducked, while the lead
  // is not. The strength is set once for the song by SetDucking at the end.
  kick.decay = 0.3f, kick.drive = 1.6f, kick.ducks = true;
  Instrument clap = Make(Kind::Clap, 0.42f);
  clap.decay = 0.12f, clap.reverbSend = 0.3f;
  Instrument snare = Make(Kind::Snare, 0.38f);
  snare.decay = 0.14f, snare.reverbSend = 0.2f;
  Instrument hat = Make(Kind::Hat, 0.2f);
  hat.decay = 0.035f, hat.pan = 0.25f;
  Instrument ohat = Make(Kind::OpenHat, 0.15f);
  ohat.decay = 0.2f, ohat.pan = -0.2f;
  Instrument crash = Make(Kind::Crash, 0.17f);
  crash.decay = 1.4f, crash.reverbSend = 0.2f;
  Instrument bass = Make(Kind::Bass, 0.5f);
  bass.cutoff = 280.0f, bass.envCutoff = 1400.0f, bass.filterDecay = 0.08f, bass.q = 1.0f, bass.drive = 1.8f;
  bass.attack = 0.003f, bass.decay = 0.15f, bass.sustain = 0.7f, bass.release = 0.04f, bass.ducked = true;
  Instrument arp = Make(Kind::Pluck, 0.2f);
  arp.cutoff = 600.0f, arp.envCutoff = 3500.0f, arp.filterDecay = 0.09f, arp.q = 1.2f;
  arp.attack = 0.002f, arp.decay = 0.18f, arp.sustain = 0.0f, arp.release = 0.06f, arp.detune = 10.0f;
  arp.delaySend = 0.35f, arp.reverbSend = 0.2f, arp.ducked = true;
  Instrument pad = Make(Kind::Pad, 0.15f);
  pad.attack = 0.25f, pad.decay = 0.8f, pad.sustain = 0.7f, pad.release = 0.5f;
  pad.cutoff = 1600.0f, pad.q = 0.7f, pad.detune = 11.0f, pad.reverbSend = 0.45f, pad.ducked = true;
  Instrument lead = Make(Kind::Lead, 0.27f);
  lead.cutoff = 1200.0f, lead.envCutoff = 3000.0f, lead.filterDecay = 0.25f, lead.q = 0.9f;
  lead.attack = 0.006f, lead.decay = 0.3f, lead.sustain = 0.75f, lead.release = 0.12f;
  lead.detune = 12.0f, lead.vibrato = 18.0f, lead.drive = 1.3f, lead.delaySend = 0.3f, lead.reverbSend = 0.3f;

  int iKick = song.Add(kick), iClap = song.Add(clap), iSnare = song.Add(snare), iHat = song.Add(hat);
  int iOhat = song.Add(ohat), iCrash = song.Add(crash), iBass = song.Add(bass), iArp = song.Add(arp);
  int iPad = song.Add(pad), iLead = song.Add(lead);

  Drums(s, iKick, "X...X...X...X...", 0, 15);
  Drums(s, iKick, "X...X...X...X.x.", 15, 16);
  Drums(s, iClap, "....X.......X...", 0, 16);
  Drums(s, iHat, "xoxoxoxoxoxoxoxo", 0, 4);
  // From bar 4 the closed hat leaves steps 2, 6, 10 and 14 empty, the very steps the open hat
  // takes. Change the two patterns together.
  Drums(s, iHat, "xo.oxo.oxo.oxo.o", 4, 16);
  Drums(s, iOhat, "..x...x...x...x.", 4, 16);
  // The roll in the last bar grows from ghost notes at 0.4 through 0.72 to full accents, leading
  // into the crash on bar 0.
  Drums(s, iSnare, "........o.o.xxXX", 15, 16);
  for (int bar : {0, 4, 8, 12}) song.Hit(iCrash, float(bar * 16), 1.0f);
  Bass(s, iBass, "R-R-r-R-R-R-r-5-", 0, 16);
  // The chords are triads, so indices 0 to 5 span the voicing and its copy an octave up.
  Arp(s, iArp, {0, 2, 1, 3, 2, 4, 3, 5, 0, 2, 1, 3, 2, 4, 3, 1}, 0, 16, 57, 1.5f);
  Comp(s, iPad, {{0, 16, 1.0f}}, 4, 16, 55, 0.6f);

  const int base = 69;  // degree 1 = A4
  // Three bars shared by two phrases. The text ends with a bar line and a space, so each call can
  // append its own fourth bar.
  const char* a = "5:3 5:3 1':2 7:4 5:4 | 6:3 6:3 1':2 3':4 1':4 | 3':3 2':3 1':2 7:4 5:4 | ";
  Melody(s, iLead, kMinor, base, 4, 4, std::string(a) + "7:6 5:2 2':8", 0.9f);
  Melody(s, iLead, kMinor, base, 8, 4, std::string(a) + "7:4 2':4 4':4 5':4", 0.9f);
  // The #7 is the major third of the V chord in this bar; the scale's plain seventh would clash
  // with it. The closing rest leaves a beat free before the loop restarts.
  Melody(s, iLead, kMinor, base, 12, 4, "3':6 1':2 6:4 1':4 | 2':6 7:2 4:4 7:4 | 1':4 7:2 1':2 3':8 | 2':4 1':4 #7:4 -:4",
         0.9f);

  song.SetDelay(3.0f, 0.32f, 0.4f);
  song.SetReverb(1.5f, 0.4f);
  song.SetDucking(0.45f, 0.14f);
  return song.Render();
}

// ---- mission 2: upbeat, F major, 140 bpm, pop-rock beat, off-beat stabs, bright lead -------

PcmClip MusicMission2() {
  // Twenty bars at 140 bpm, about 34 seconds, in five phrases of four bars.
  Song song("music_mission_2", 140.0f, 20);
  Score s{song, 53, {}};
  const Chord I{0, Q::Maj}, V{7, Q::Maj}, vi{9, Q::Min}, IV{5, Q::Maj};
  // Only one round is listed; At repeats it, so each four-bar phrase starts on I.
  s.bars = {I, V, vi, IV};

  Instrument kick = Make(Kind::Kick, 0.85f);
  kick.decay = 0.26f, kick.drive = 1.5f, kick.tune = 1.05f;
  Instrument snare = Make(Kind::Snare, 0.45f);
  snare.decay = 0.12f, snare.drive = 1.2f, snare.reverbSend = 0.3f, snare.tune = 1.05f;
  Instrument hat = Make(Kind::Hat, 0.15f);
  hat.decay = 0.04f, hat.pan = -0.25f;
  Instrument ohat = Make(Kind::OpenHat, 0.1f);
  ohat.decay = 0.22f, ohat.pan = 0.3f;
  Instrument crash = Make(Kind::Crash, 0.14f);
  crash.decay = 1.5f, crash.reverbSend = 0.2f, crash.pan = 0.2f;
  Instrument tom = Make(Kind::Tom, 0.45f);
  tom.decay = 0.22f, tom.reverbSend = 0.2f;
  Instrument bass = Make(Kind::Bass, 0.48f);
  bass.cutoff = 380.0f, bass.envCutoff = 1800.0f, bass.filterDecay = 0.1f, bass.q = 0.9f, bass.drive = 1.6f;
  bass.attack = 0.003f, bass.decay = 0.2f, bass.sustain = 0.75f, bass.release = 0.05f;
  Instrument stab = Make(Kind::Pluck, 0.16f);
  stab.cutoff = 900.0f, stab.envCutoff = 4000.0f, stab.filterDecay = 0.06f, stab.q = 0.8f;
  stab.attack = 0.002f, stab.decay = 0.12f, stab.sustain = 0.0f, stab.release = 0.05f, stab.detune = 14.0f;
  stab.reverbSend = 0.3f, stab.delaySend = 0.1f;
  Instrument arp = Make(Kind::Pluck, 0.15f);
  arp.cutoff = 1200.0f, arp.envCutoff = 3000.0f, arp.filterDecay = 0.07f, arp.q = 1.0f;
  arp.attack = 0.002f, arp.decay = 0.14f, arp.sustain = 0.0f, arp.release = 0.05f, arp.detune = 6.0f;
  arp.delaySend = 0.4f, arp.reverbSend = 0.2f;
  Instrument pad = Make(Kind::Pad, 0.14f);
  pad.attack = 0.3f, pad.decay = 0.8f, pad.sustain = 0.75f, pad.release = 0.6f;
  pad.cutoff = 2000.0f, pad.q = 0.6f, pad.detune = 12.0f, pad.reverbSend = 0.4f;
  Instrument lead = Make(Kind::Lead, 0.25f);
  lead.cutoff = 1800.0f, lead.envCutoff = 2500.0f, lead.filterDecay = 0.2f, lead.q = 0.8f;
  lead.attack = 0.005f, lead.decay = 0.25f, lead.sustain = 0.8f, lead.release = 0.1f;
  lead.detune = 9.0f, lead.vibrato = 15.0f, lead.drive = 1.2f, lead.delaySend = 0.25f, lead.reverbSend = 0.3f;

  int iKick = song.Add(kick), iSnare = song.Add(snare), iHat = song.Add(hat), iOhat = song.Add(ohat);
  int iCrash = song.Add(crash), iBass = song.Add(bass), iStab = song.Add(stab), iArp = song.Add(arp);
  int iPad = song.Add(pad), iLead = song.Add(lead);
  // One tom setting again, retuned before each Add to give high, middle and low drums.
  tom.tune = 1.5f;
  int iTomHi = song.Add(tom);
  tom.tune = 1.15f;
  int iTomMid = song.Add(tom);
  tom.tune = 0.85f;
  int iTomLo = song.Add(tom);

  // Phrases: 1 groove, 2 lead A, 3 lead B with arp, 4 breakdown and build, 5 lead A again.
  Drums(s, iKick, "X.....x.X.x.....", 0, 12);
  // The kick's ranges join end to end without overlap, 0 to 12, 14, 16, 19 and 20. An overlap
  // would strike the drum twice on shared steps.
  Drums(s, iKick, "X...............", 12, 14);
  Drums(s, iKick, "X.......X.......", 14, 16);
  Drums(s, iKick, "X.....x.X.x.....", 16, 19);
  Drums(s, iKick, "X.....x.X.......", 19, 20);
  Drums(s, iSnare, "....X.......X...", 0, 12);
  Drums(s, iSnare, "....x.......x...", 12, 15);
  Drums(s, iSnare, "o.o.o.o.x.x.xxXX", 15, 16);
  Drums(s, iSnare, "....X.......X...", 16, 19);
  // Drops the second backbeat in the last bar so that the toms have steps 10 to 15 to themselves,
  // apart from one ghost note.
  Drums(s, iSnare, "....X.....o.....", 19, 20);
  Drums(s, iHat, "X.x.X.x.X.x.X.x.", 0, 8);
  Drums(s, iHat, "X.x.X.x.X.x.X.x.", 16, 20);
  // These rows are not in time order: this one fills the gap between the two above with a busier
  // pattern for the third phrase.
  Drums(s, iHat, "XoxoXoxoXoxoXoxo", 8, 12);
  Drums(s, iHat, "x.o.x.o.x.o.x.o.", 12, 14);
  Drums(s, iHat, "xoxoxoxoxoxoxoxo", 14, 16);
  Drums(s, iOhat, "..............x.", 4, 12);
  Drums(s, iOhat, "..............x.", 16, 19);
  for (int bar : {0, 4, 8, 16}) song.Hit(iCrash, float(bar * 16), 1.0f);
  // Velocity climbs by 0.05 a step, from 0.55 at step 10 to 0.80 at step 15.
  for (auto [step, inst] : {std::pair{10, iTomHi}, {11, iTomHi}, {12, iTomMid}, {13, iTomMid}, {14, iTomLo}, {15, iTomLo}})
    song.Hit(inst, float(19 * 16 + step), 0.55f + 0.05f * float(step - 10));

  Bass(s, iBass, "R-R-R-r-R-R-R-5-", 0, 12);
  // One held note a bar through the breakdown; the hold ends at the bar line, so bar 13 strikes
  // its own root.
  Bass(s, iBass, "R---------------", 12, 14);
  Bass(s, iBass, "R-------R---R-R-", 14, 16);
  Bass(s, iBass, "R-R-R-r-R-R-R-5-", 16, 20);
  Comp(s, iStab, {{2, 1, 0.9f}, {6, 1, 0.8f}, {10, 1, 0.9f}, {14, 1, 0.8f}}, 0, 12, 60, 0.6f);
  // The stabs rest during bars 12 to 15. This second call starts its voicing anew, and since bar
  // 16 has the same chord as bar 0, the same voicings return.
  Comp(s, iStab, {{2, 1, 0.9f}, {6, 1, 0.8f}, {10, 1, 0.9f}, {14, 1, 0.8f}}, 16, 20, 60, 0.6f);
  Comp(s, iPad, {{0, 16, 1.0f}}, 4, 20, 57, 0.7f);
  // Enters with the third phrase and plays on through the breakdown, voiced from 65, above the
  // stabs' 60.
  Arp(s, iArp, {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 2}, 8, 16, 65, 1.2f);

  const int base = 65;  // degree 1 = F4
  const char* a = "1':2 1':2 3':2 5':4 3':2 1':4 | 7:2 7:2 2':2 5':4 2':2 7:4 | 6:2 6:2 1':2 3':4 2':2 1':4 | ";
  // The lead rests in bars 0 to 3 and again in 12 to 15. Its first and last phrases share the
  // three bars in `a` and differ only in the ending.
  Melody(s, iLead, kMajor, base, 4, 4, std::string(a) + "4:4 6:4 1':4 2':4");
  Melody(s, iLead, kMajor, base, 8, 4, "5':6 4':2 3':8 | 2':6 3':2 5':8 | 6':6 5':2 3':4 2':4 | 4':6 3':2 2':4 1':4");
  Melody(s, iLead, kMajor, base, 16, 4, std::string(a) + "4:2 6:2 1':2 4':4 3':2 2':4");

  song.SetDelay(3.0f, 0.3f, 0.32f);
  song.SetReverb(1.4f, 0.35f);
  return song.Render();
}

// ---- mission 3: driving and tense, D minor, 108 bpm swung 16ths, funky bass, pulse lead ----

PcmClip MusicMission3() {
  // Sixteen bars at 108 bpm, about 36 seconds.
  Song song("music_mission_3", 108.0f, 16);
  Score s{song, 50, {}};
  const Chord i7{0, Q::Min7}, VI7{8, Q::Maj7}, VII{10, Q::Maj}, v7{7, Q::Min7};
  // VII is a triad among seventh chords. The change of size, into it and out of it, makes Voice
  // place the chord near `low` instead of following the previous one.
  s.bars = {i7, VI7, VII, v7};
  // Only this track sets a swing; its patterns and melodies are still written on the straight
  // sixteenth grid.
  song.SetSwing(0.16f);

  Instrument kick = Make(Kind::Kick, 0.85f);
  kick.decay = 0.24f, kick.drive = 1.5f, kick.tune = 0.9f, kick.ducks = true;
  Instrument snare = Make(Kind::Snare, 0.45f);
  snare.decay = 0.12f, snare.tune = 0.95f, snare.reverbSend = 0.25f;
  Instrument clap = Make(Kind::Clap, 0.3f);
  clap.decay = 0.1f, clap.reverbSend = 0.3f, clap.pan = 0.1f;
  Instrument hat = Make(Kind::Hat, 0.2f);
  hat.decay = 0.03f, hat.pan = 0.3f, hat.tune = 0.9f;
  Instrument ohat = Make(Kind::OpenHat, 0.13f);
  ohat.decay = 0.18f, ohat.pan = 0.3f, ohat.tune = 0.9f;
  Instrument crash = Make(Kind::Crash, 0.15f);
  crash.decay = 1.5f, crash.reverbSend = 0.2f, crash.pan = -0.25f;
  Instrument tom = Make(Kind::Tom, 0.42f);
  tom.decay = 0.25f, tom.reverbSend = 0.2f;
  Instrument bass = Make(Kind::Bass, 0.52f);
  bass.cutoff = 320.0f, bass.envCutoff = 2200.0f, bass.filterDecay = 0.06f, bass.q = 1.4f, bass.drive = 2.0f;
  bass.attack = 0.003f, bass.decay = 0.12f, bass.sustain = 0.6f, bass.release = 0.04f;
  Instrument keys = Make(Kind::Keys, 0.3f);
  keys.attack = 0.003f, keys.decay = 0.6f, keys.sustain = 0.0f, keys.release = 0.12f;
  keys.drive = 2.2f, keys.filterDecay = 0.18f, keys.reverbSend = 0.3f, keys.delaySend = 0.15f;
  Instrument pad = Make(Kind::Pad, 0.13f);
  pad.attack = 0.5f, pad.decay = 1.0f, pad.sustain = 0.8f, pad.release = 0.7f;
  pad.cutoff = 900.0f, pad.envCutoff = 600.0f, pad.filterDecay = 0.8f, pad.q = 1.0f, pad.detune = 10.0f;
  // Pad and arp are ducked here but the bass is not, unlike in mission 1.
  pad.reverbSend = 0.5f, pad.ducked = true;
  Instrument arp = Make(Kind::Pluck, 0.14f);
  arp.cutoff = 700.0f, arp.envCutoff = 2600.0f, arp.filterDecay = 0.08f, arp.q = 1.3f;
  arp.attack = 0.002f, arp.decay = 0.16f, arp.sustain = 0.0f, arp.release = 0.05f, arp.detune = 8.0f;
  arp.delaySend = 0.4f, arp.reverbSend = 0.2f, arp.ducked = true;
  Instrument lead = Make(Kind::PulseLead, 0.24f);
  lead.cutoff = 1000.0f, lead.envCutoff = 2400.0f, lead.filterDecay = 0.3f, lead.q = 1.0f;
  lead.attack = 0.008f, lead.decay = 0.35f, lead.sustain = 0.7f, lead.release = 0.15f;
  lead.detune = 10.0f, lead.vibrato = 16.0f, lead.drive = 1.2f, lead.delaySend = 0.3f, lead.reverbSend = 0.35f;

  int iKick = song.Add(kick), iSnare = song.Add(snare), iClap = song.Add(clap), iHat = song.Add(hat);
  int iOhat = song.Add(ohat), iCrash = song.Add(crash), iBass = song.Add(bass), iKeys = song.Add(keys);
  int iPad = song.Add(pad), iArp = song.Add(arp), iLead = song.Add(lead);
  tom.tune = 1.3f;
  int iTomHi = song.Add(tom);
  tom.tune = 0.95f;
  int iTomLo = song.Add(tom);

  Drums(s, iKick, "X..x......X..x..", 0, 15);
  // In the last bar the kick gives up step 13, the snare its ghost at 15 and the open hat its hit
  // at 14, which clears steps 13 to 15 for the toms.
  Drums(s, iKick, "X..x......X.....", 15, 16);
  Drums(s, iSnare, "....X..o....X..o", 0, 15);
  Drums(s, iSnare, "....X..o....X...", 15, 16);
  Drums(s, iClap, "....x.......x...", 4, 16);
  // Step 14 is left empty for the open hat, or for the low tom in the last bar.
  Drums(s, iHat, "xoXoxoXoxoXoxo.o", 0, 16);
  Drums(s, iOhat, "..............x.", 0, 15);
  for (int bar : {0, 4, 8, 12}) song.Hit(iCrash, float(bar * 16), 1.0f);
  for (auto [step, inst] : {std::pair{12, iTomHi}, {13, iTomHi}, {14, iTomLo}, {15, iTomLo}})
    song.Hit(inst, float(15 * 16 + step), 0.7f);

  Bass(s, iBass, "R-.R-.r.R..R.5R.", 0, 16);
  // None of the hits falls on a quarter beat, so the keys answer the kick and bass.
  Comp(s, iKeys, {{2, 2, 0.8f}, {7, 3, 0.7f}, {10, 2, 0.75f}}, 0, 16, 57, 0.5f);
  // The parts enter in layers four bars apart: clap and lead at bar 4, this pad at 8 and the
  // arpeggio at 12. Moving one start changes the build-up.
  Comp(s, iPad, {{0, 16, 1.0f}}, 8, 16, 55, 0.7f);
  // Index 6 is the third note an octave up on a seventh chord, but on the VII triad it wraps twice
  // and gives the lowest note two octaves up.
  Arp(s, iArp, {0, 2, 4, 2, 1, 3, 5, 3, 0, 2, 4, 6, 5, 3, 1, 2}, 12, 16, 62, 1.3f);

  const int base = 62;  // degree 1 = D4
  const char* a = "5:3 1':3 3':2 -:2 2':2 1':4 | 6:3 1':3 3':2 -:2 5':2 3':4 | 7:3 2':3 4':2 -:2 3':2 2':4 | ";
  Melody(s, iLead, kMinor, base, 4, 4, std::string(a) + "5:4 7:4 2':4 1':4");
  Melody(s, iLead, kMinor, base, 8, 4, "5':6 4':2 3':4 1':4 | 3':6 2':2 1':4 6:4 | 2':6 3':2 4':4 5':4 | 5':8 -:4 4':2 3':2");
  // Ends on a held 5', 62 + 7 + 12 = 81, the root of the v7 chord in that bar.
  Melody(s, iLead, kMinor, base, 12, 4, std::string(a) + "5:2 7:2 2':2 4':2 5':8");

  song.SetDelay(3.0f, 0.35f, 0.35f);
  song.SetReverb(1.8f, 0.42f);
  song.SetDucking(0.3f, 0.16f);
  return song.Render();
}

}  // namespace sc::synth::gen
