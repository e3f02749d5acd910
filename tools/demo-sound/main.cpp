// ondrel-demo-sound: writes the built-in demo material as a 24-bit stereo WAV file.

#include "DemoSong.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ondrel-demo-sound OUTPUT.wav" << std::endl;
        return 2;
    }

    // The WAV header takes the same rate as the rendering, so pitch and tempo come out right.
    constexpr double sampleRate = 48000.0;
    const auto song = DemoSong::render(sampleRate, 8.6);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));

    // An output stream on an existing file would append to it.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(file.createOutputStream());
    juce::WavAudioFormat wav;
    // The stream stays owned here until a writer exists, so it is freed if creation fails; after
    // release() the writer alone owns it. The writer's destructor completes the WAV header on
    // return.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        stream != nullptr ? wav.createWriterFor(stream.get(), sampleRate, 2, 24, {}, 0) : nullptr);
    if (writer == nullptr)
    {
        std::cerr << "ondrel-demo-sound: error: cannot write " << file.getFullPathName() << std::endl;
        return 2;
    }
    stream.release();
    return writer->writeFromAudioSampleBuffer(song, 0, song.getNumSamples()) ? 0 : 2;
}
