/*
 * Runs an audio file through the plug-in's processor without a host, and prints or saves the
 * processor's settings. render() checks the input, opens a reader and a WAV writer, and leaves the
 * block loop to renderStream(). All methods share the one processor, so settings made before
 * render() shape the sound. Output files are built under a temporary name and replace the target
 * only when complete.
 */
#include "OfflineRenderer.h"

#include <algorithm>
#include <iomanip>
#include <limits>

namespace
{
juce::String numberText(float value)
{
    return juce::String(value, 0, false);
}

bool isSameFile(const juce::File& a, const juce::File& b)
{
    // The second test catches an output that is a link to the input; a file that does not exist
    // can only match by path.
    return a == b || (a.exists() && a.getLinkedTarget() == b.getLinkedTarget());
}
} // namespace

OfflineRenderer::OfflineRenderer()
{
    formats.registerBasicFormats();
}

juce::Result OfflineRenderer::saveState(const juce::File& file)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);

    // The temporary file sits beside the target and is removed on failure, so an older state file
    // survives a write that breaks off.
    juce::TemporaryFile temporary(file);
    if (!temporary.getFile().replaceWithData(blob.getData(), blob.getSize()) ||
        !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write state file " + file.getFullPathName());
    return juce::Result::ok();
}

void OfflineRenderer::printParameters(std::ostream& out) const
{
    // A width applies only to the next item and pads without cutting, so each column sets its own
    // and a long text pushes the rest to the right.
    out << std::left << std::setw(15) << "ID" << std::setw(16) << "NAME" << std::setw(18) << "RANGE"
        << std::setw(10) << "DEFAULT"
        << "CURRENT\n";

    for (auto* parameter : processor.getParameters())
    {
        // Only ranged parameters can be shown in their own units; others are skipped.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        const auto rangeText = numberText(range.start) + " .. " + numberText(range.end);
        // The default is held as 0 to 1 and is converted to match the range column.
        const auto defaultValue = range.convertFrom0to1(ranged->getDefaultValue());

        out << std::setw(15) << ranged->getParameterID().toStdString() << std::setw(16)
            << ranged->getName(64).toStdString() << std::setw(18) << rangeText.toStdString() << std::setw(10)
            << numberText(defaultValue).toStdString() << ranged->getCurrentValueAsText().toStdString()
            << "\n";
    }
}

juce::Result OfflineRenderer::render(const juce::File& input, const juce::File& output, int blockSize,
                                     double tailSeconds)
{
    if (!input.existsAsFile())
        return juce::Result::fail("cannot read input " + input.getFullPathName());
    // Checked before anything is opened, since the finished file would replace the input.
    if (isSameFile(input, output))
        return juce::Result::fail("output must not be the input file");

    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(input));
    if (reader == nullptr)
        return juce::Result::fail("unsupported or unreadable audio file " + input.getFullPathName());
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail("input has " + juce::String(reader->numChannels) +
                                  " channels; only mono and stereo are supported");
    if (reader->sampleRate <= 0.0)
        return juce::Result::fail("input has no valid sample rate");

    // Declared before the writer so that it is destroyed after it: on an early return the stream
    // closes first and the temporary file can then be deleted.
    juce::TemporaryFile temporary(output);
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr)
        return juce::Result::fail("cannot write to the folder of " + output.getFullPathName());

    juce::WavAudioFormat wav;
    // At 32 bits JUCE writes floating-point samples, so peaks above full scale are kept. Rate and
    // channel count follow the input.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), reader->sampleRate, reader->numChannels, 32, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail("cannot create a WAV writer");
    stream.release(); // the writer owns the stream from here on

    if (auto result = renderStream(*reader, *writer, blockSize, tailSeconds); result.failed())
        return result;

    writer.reset(); // finalises the WAV header
    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write " + output.getFullPathName());
    return juce::Result::ok();
}

juce::Result OfflineRenderer::renderStream(juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer,
                                           int blockSize, double tailSeconds)
{
    const auto numChannels = static_cast<int>(reader.numChannels);
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet(numChannels);
    // Input and output get the same layout, mono or stereo. It has to be settled before
    // prepareToPlay(), which sets the processor up for it.
    if (!processor.setBusesLayout({{channelSet}, {channelSet}}))
        return juce::Result::fail("the plug-in refused a " + juce::String(numChannels) + "-channel layout");

    processor.setRateAndBufferSizeDetails(reader.sampleRate, blockSize);
    processor.prepareToPlay(reader.sampleRate, blockSize);

    // The output starts where the input does, as a host's export aligns it: the first `latency`
    // samples are the engine's delay and are dropped, and as many more are rendered at the end.
    const juce::int64 latency = processor.getLatencySamples();
    const auto inputLength = reader.lengthInSamples;
    // With 48000 input samples, a tail of 0.5 s at 48 kHz and a latency of 1000, 73000 samples are
    // processed and 72000 written.
    const auto totalLength =
        inputLength + static_cast<juce::int64>(std::ceil(tailSeconds * reader.sampleRate)) + latency;
    juce::AudioBuffer<float> block(numChannels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalLength; position += blockSize)
    {
        const auto numSamples = static_cast<int>(std::min<juce::int64>(blockSize, totalLength - position));
        // The last block may be shorter; the final argument reuses the memory already allocated.
        block.setSize(numChannels, numSamples, false, false, true);
        // Past the end of the input the block stays silent, which lets the tail ring out and
        // pushes the delayed samples through.
        block.clear();
        if (position < inputLength)
        {
            const auto numToRead =
                static_cast<int>(std::min<juce::int64>(numSamples, inputLength - position));
            if (!reader.read(&block, 0, numToRead, position, true, true))
                return juce::Result::fail("read error in the input file");
        }

        processor.processBlock(block, midi);
        // Events the processor may have left in the buffer must not come back as input to the next
        // block.
        midi.clear();

        // With a latency of 1000 and blocks of 512, the first block is dropped whole, the second
        // is written from sample 488, and later ones from 0.
        const auto firstKept = static_cast<int>(std::clamp<juce::int64>(latency - position, 0, numSamples));
        if (firstKept < numSamples &&
            !writer.writeFromAudioSampleBuffer(block, firstKept, numSamples - firstKept))
            return juce::Result::fail("write error in the output file");
    }

    processor.releaseResources();
    return juce::Result::ok();
}
