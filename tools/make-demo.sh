#!/usr/bin/env bash
# Renders the built-in demo material through the plug-in, draws before/after spectrograms and
# pictures of the window.
# usage: tools/make-demo.sh BUILD_DIR OUTPUT_DIR
set -euo pipefail

build_dir=$1
out_dir=$2
render="$build_dir/tools/ondrel-render"
mkdir -p "$out_dir"

"$build_dir/tools/ondrel-demo-sound" "$out_dir/demo-in.wav"

# Draws the input (top) above a rendered file (bottom) in one picture.
spectrogram() {
    local rendered=$1 title=$2 picture=$3
    sox -V1 "$out_dir/demo-in.wav" -c 1 "$out_dir/.before-mono.wav"
    sox -V1 "$rendered" -c 1 "$out_dir/.after-mono.wav"
    sox -V1 -M "$out_dir/.before-mono.wav" "$out_dir/.after-mono.wav" -n \
        spectrogram -x 1200 -y 257 -z 90 -t "$title" -c "top: input, bottom: output" -o "$picture"
    rm -f "$out_dir/.before-mono.wav" "$out_dir/.after-mono.wav"
}

"$render" --tail 4 "$out_dir/demo-in.wav" "$out_dir/demo-out.wav"
spectrogram "$out_dir/demo-out.wav" "Ondrel Zivirovudo Effects, default settings" "$out_dir/demo-spectrogram.png"

# Three factory presets of plainly different character: dark and slow, fast and churning, bright.
for preset in "Abyssal Drift" "Riptide" "Surface Shimmer"; do
    slug=$(echo "$preset" | tr 'A-Z ' 'a-z-')
    "$render" --tail 4 --preset "$preset" "$out_dir/demo-in.wav" "$out_dir/preset-$slug.wav"
    spectrogram "$out_dir/preset-$slug.wav" "Ondrel Zivirovudo Effects, preset $preset" \
        "$out_dir/preset-$slug-spectrogram.png"
done

# The window as it opens, at its largest, and as it opens on a HiDPI screen (scale 2), with the glow
# of a loud passage.
"$build_dir/tools/ondrel-snapshot" --glow 0.6 "$out_dir/editor.png"
"$build_dir/tools/ondrel-snapshot" --glow 0.6 --width 1920 "$out_dir/editor-1920.png"
"$build_dir/tools/ondrel-snapshot" --glow 0.6 --scale 2 "$out_dir/editor@2x.png"

echo "Wrote $out_dir/demo-in.wav, $out_dir/demo-out.wav, $out_dir/demo-spectrogram.png and three preset renders"
echo "with their spectrograms (preset-*.wav, preset-*-spectrogram.png), and the window (editor.png, editor-1920.png,"
echo "editor@2x.png)"
