#!/usr/bin/env bash
# Synthesises every sound the game plays by name, plus a calm music loop, with Debian's sox: no
# recorded material, so no third-party licence applies. Effects are 22.05 kHz mono 16-bit WAV,
# peak-normalised (levels matched, never clipping); the music is Ogg Vorbis. `sox -R` seeds the
# noise generators and dither, so reruns give identical files.
#
# Usage: scripts/sounds.sh OUT_DIR
set -euo pipefail
out=${1:?usage: sounds.sh OUT_DIR}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fmt=(-r 22050 -b 16 -c 1)
# synth NAME PEAK_DB SOX_EFFECTS... : renders from silence, then normalises the peak to PEAK_DB.
synth() {
  local name=$1 peak=$2
  shift 2
  sox -R -n "${fmt[@]}" "$tmp/$name.raw.wav" "$@"
  sox -R "$tmp/$name.raw.wav" "${fmt[@]}" "$out/$name.wav" gain -n "$peak"
}
# voices WAVE NAME SECONDS FREQ... : several voices of one waveform mixed to one channel (each
# voice needs its own input channel), with headroom so later filters never clip.
voices() {
  local wave=$1 name=$2 len=$3
  shift 3
  local v=()
  for f in "$@"; do v+=("$wave" "$f"); done
  sox -R -r 44100 -c $# -n "${fmt[@]}" "$tmp/$name" synth "$len" "${v[@]}" remix - gain -10
}
tones() { voices sine "$@"; }
plucks() { voices pluck "$@"; }
join() {  # join OUT PEAK_DB IN... [-- EFFECTS...] : concatenates, applies effects, normalises
  local name=$1 peak=$2
  shift 2
  local inputs=() effects=()
  while (($#)) && [ "$1" != -- ]; do inputs+=("$tmp/$1"); shift; done
  (($#)) && shift
  effects=("$@")
  sox -R "${inputs[@]}" "${fmt[@]}" "$tmp/$name.raw.wav" "${effects[@]}"
  sox -R "$tmp/$name.raw.wav" "${fmt[@]}" "$out/$name.wav" gain -n "$peak"
}

# Taps and paging: a short rising sine blip.
synth blup -7 synth 0.09 sine 660-1040 fade q 0.004 0.09 0.06
# Removing letters, choosing a language: a short falling blip.
synth delete -7 synth 0.1 sine 720-360 fade q 0.004 0.1 0.07
# Refused tap: a low detuned square buzz, low-passed.
voices square buzz.wav 0.22 155 161
join wrong -8 buzz.wav -- lowpass 900 fade q 0.005 0.22 0.08
# Wrong pick in the choice mode: two buzz pulses, lower.
voices square buzz2.wav 0.16 110 115
sox -R -n "${fmt[@]}" "$tmp/gap.wav" trim 0 0.06
join error -8 buzz2.wav gap.wav buzz2.wav -- lowpass 700 fade q 0.005 0.38 0.08
# Popup opened: two soft plucked notes.
plucks m1.wav 0.09 784
plucks m2.wav 0.2 1175
join menus -4 m1.wav m2.wav -- fade q 0.002 0.28 0.12
# Coins earned: two square notes (B5, E6), softened.
synth c1 -12 synth 0.07 square 988
synth c2 -12 synth 0.22 square 1319 fade q 0 0.22 0.18
sox -R "$out/c1.wav" "$out/c2.wav" "${fmt[@]}" "$tmp/coins.raw.wav" lowpass 3500
rm "$out/c1.wav" "$out/c2.wav"
sox -R "$tmp/coins.raw.wav" "${fmt[@]}" "$out/coins.wav" gain -n -8
# Level start: a rising plucked arpeggio G4 C5 E5 G5.
for n in 392 523 659 784; do plucks "s$n.wav" 0.1 "$n"; done
plucks s_end.wav 0.35 1047 784
join start -3 s392.wav s523.wav s659.wav s784.wav s_end.wav -- reverb 20 fade q 0.002 0.75 0.3
# Level complete, full popup: a plucked triad, then the chord with reverb.
for n in 523 659 784; do plucks "f$n.wav" 0.13 "$n"; done
plucks f_chord.wav 1.1 523 659 784 1047
join finish -3 f523.wav f659.wav f784.wav f_chord.wav -- reverb 40 fade q 0.002 1.49 0.6
# Level complete, simple popup and right picks: a quick trill up to a bright note.
for i in 1 2 3; do tones "t${i}a.wav" 0.045 1319; tones "t${i}b.wav" 0.045 1568; done
tones t_end.wav 0.25 2093 1568
join trill -5 t1a.wav t1b.wav t2a.wav t2b.wav t3a.wav t3b.wav t_end.wav -- fade q 0.002 0.52 0.2 reverb 15
# Pixelate step: a short descending chiptune sweep.
synth pixelate -9 synth 0.16 square 1400-500 gain -10 lowpass 4000 fade q 0.002 0.16 0.08
# Planks mode: the aim starts (a rising charge), a shot (noise crack and a low thump), a miss.
synth startAim -7 synth 0.3 sine 300-900 gain -6 tremolo 18 60 fade q 0.02 0.3 0.1
synth crack -3 synth 0.14 whitenoise gain -10 lowpass 5000 fade q 0 0.14 0.13
synth thump -3 synth 0.14 sine 120-55 fade q 0 0.14 0.12
sox -R -m "$out/crack.wav" "$out/thump.wav" "${fmt[@]}" "$tmp/shot.raw.wav"
sox -R "$tmp/shot.raw.wav" "${fmt[@]}" "$out/shot.wav" gain -n -3
rm "$out/crack.wav" "$out/thump.wav"
synth miss -8 synth 0.18 brownnoise gain -10 bandpass 500 300 fade q 0.01 0.18 0.15
# Celebration effects: a firework pop with a crackling tail, and a soft rain.
synth pop -3 synth 0.7 whitenoise gain -10 lowpass 2500 fade q 0 0.7 0.66
synth boom -3 synth 0.3 sine 90-40 fade q 0 0.3 0.28
sox -R -m "$out/pop.wav" "$out/boom.wav" "${fmt[@]}" "$tmp/fw.raw.wav" reverb 30
sox -R "$tmp/fw.raw.wav" "${fmt[@]}" "$out/firework.wav" gain -n -4
rm "$out/pop.wav" "$out/boom.wav"
synth rain -9 synth 2.0 pinknoise gain -10 highpass 600 lowpass 5000 tremolo 7 20 fade t 0.3 2.0 0.6

# Music: a calm 32-second loop, four chords twice (C Am F G), soft sine pads under a plucked
# arpeggio. Each bar fades in and out a little so the loop point is seamless.
bar=4
chords=("261.63 329.63 392.00" "220.00 261.63 329.63" "174.61 220.00 261.63" "196.00 246.94 293.66")
arps=("523.25 659.25 783.99 659.25 523.25 659.25 783.99 1046.50"
      "440.00 523.25 659.25 523.25 440.00 523.25 659.25 880.00"
      "349.23 440.00 523.25 440.00 349.23 440.00 523.25 698.46"
      "392.00 493.88 587.33 493.88 392.00 493.88 587.33 783.99")
bars=()
for round in 1 2; do
  for i in 0 1 2 3; do
    read -r -a pad <<<"${chords[$i]}"
    tones "pad$i.wav" "$bar" "${pad[@]}" "$(awk "BEGIN{print ${pad[0]}/2}")"
    notes=()
    j=0
    for f in ${arps[$i]}; do
      plucks "a${i}_$j.wav" 0.5 "$f"
      notes+=("$tmp/a${i}_$j.wav")
      j=$((j + 1))
    done
    sox -R "${notes[@]}" "${fmt[@]}" "$tmp/arp$i.wav"
    sox -R "$tmp/pad$i.wav" "${fmt[@]}" "$tmp/padq$i.wav" gain -6 fade t 0.4 "$bar" 0.4
    sox -R -m "$tmp/padq$i.wav" "$tmp/arp$i.wav" "${fmt[@]}" "$tmp/bar${round}_$i.wav"
    bars+=("$tmp/bar${round}_$i.wav")
  done
done
sox -R "${bars[@]}" "${fmt[@]}" "$tmp/music.wav" gain -6 lowpass 3000 reverb 35 gain -n -6
sox -R "$tmp/music.wav" -C 2 "$out/music.ogg"
