// A minimal LV2 host on lilv that deactivates and re-activates one plug-in instance, as hosts do and
// as JUCE's own LV2 hosting never does (it makes a new instance at every prepare), and that embeds the
// plug-in's window as hosts do.
//
// usage: ondrel-lv2-activate-check BUNDLE_DIR PLUGIN_URI SAMPLE_RATE INPUT.f32 OUTPUT.f32
//
// 1. Loud noise, deactivate, activate, silence: the silence must stay below -120 dBFS.
// 2. As Ardour does with a new instance: one 1024-sample block of silence (to read the latency),
//    deactivate, activate; then INPUT (interleaved stereo 32-bit floats) is processed in blocks of 512
//    and written to OUTPUT, moved earlier by the reported latency as the host compensates it, to be
//    compared with the offline renderer's output.
// 3. While an instance runs without a window, the plug-in must not have opened X: none of the X
//    libraries that JUCE loads for its windows, and this host does not link, may be loaded.
// 4. The plug-in's window, embedded in a window of ours on the X display: opening it must not tell the
//    host that the state changed, and a click on its "Next preset" button (which loads a preset, state
//    the host saves only when told) must, with state:StateChanged on the plug-in's output port.
// Exits with 1 when a check fails or the plug-in cannot be run.

#include "XDisplaySupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kMaxBlock = 1024;
constexpr int kBlock = 512;
constexpr int kChannels = 2;
constexpr std::size_t kSequenceBytes = 8192;

/** The host's URID map: a URI's number is its position in the list, plus one. */
class UridMap
{
public:
    LV2_URID map(const char* uri)
    {
        const auto found = std::find(uris.begin(), uris.end(), uri);
        if (found != uris.end())
            return static_cast<LV2_URID>(found - uris.begin()) + 1;
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    const char* unmap(LV2_URID urid) const
    {
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature{this, [](LV2_URID_Map_Handle h, const char* uri)
                            { return static_cast<UridMap*>(h)->map(uri); }};
    LV2_URID_Unmap unmapFeature{this, [](LV2_URID_Unmap_Handle h, LV2_URID urid)
                                { return static_cast<UridMap*>(h)->unmap(urid); }};

private:
    std::vector<std::string> uris;
};

/** An atom sequence buffer, aligned as LV2 requires. */
struct Sequence
{
    std::vector<std::uint64_t> storage = std::vector<std::uint64_t>(kSequenceBytes / sizeof(std::uint64_t));
    LV2_Atom_Sequence* get() { return reinterpret_cast<LV2_Atom_Sequence*>(storage.data()); }
};

/** One plug-in instance with every port connected, as a host provides them. */
class Instance
{
public:
    Instance(LilvWorld* world, const LilvPlugin* plugin, double rate, UridMap& urids)
        : sampleRate(static_cast<float>(rate))
    {
        const LV2_URID intType = urids.map(LV2_ATOM__Int);
        const LV2_URID floatType = urids.map(LV2_ATOM__Float);
        sequenceType = urids.map(LV2_ATOM__Sequence);
        chunkType = urids.map(LV2_ATOM__Chunk);
        objectUrid = urids.map(LV2_ATOM__Object);
        options = {
            {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int), intType,
             &minBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int), intType,
             &maxBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int), intType,
             &maxBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.map("http://lv2plug.in/ns/ext/parameters#sampleRate"),
             sizeof(float), floatType, &sampleRate},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        features = {{LV2_URID__map, &urids.mapFeature},
                    {LV2_URID__unmap, &urids.unmapFeature},
                    {LV2_OPTIONS__options, options.data()},
                    {LV2_BUF_SIZE__boundedBlockLength, nullptr}};
        for (auto& feature : features)
            featureList.push_back(&feature);
        featureList.push_back(nullptr);

        instance = lilv_plugin_instantiate(plugin, rate, featureList.data());
        if (instance != nullptr)
            connectPorts(world, plugin);
    }

    ~Instance()
    {
        if (instance != nullptr)
            lilv_instance_free(instance);
    }

    bool isValid() const
    {
        return instance != nullptr && audioIn.size() == kChannels && audioOut.size() == kChannels;
    }

    void activate() { lilv_instance_activate(instance); }
    void deactivate() { lilv_instance_deactivate(instance); }

    /** The latency the plug-in reported on its latency port in the last run(), or -1 without one. */
    int reportedLatency() const
    {
        return latencyPort < controls.size() ? static_cast<int>(controls[latencyPort]) : -1;
    }

    /** What the LV2 instance-access feature hands to the plug-in's window. */
    LV2_Handle getHandle() const { return lilv_instance_get_handle(instance); }

    /** Whether the last run() wrote an object of type `objectType` to an output atom port. */
    bool sentObject(LV2_URID objectType) const
    {
        for (const auto& sequence : outputSequences)
        {
            const auto* events = reinterpret_cast<const LV2_Atom_Sequence*>(sequence.storage.data());
            LV2_ATOM_SEQUENCE_FOREACH(events, event)
            {
                if (event->body.type == objectUrid &&
                    reinterpret_cast<const LV2_Atom_Object*>(&event->body)->body.otype == objectType)
                    return true;
            }
        }
        return false;
    }

    /** Runs one block of interleaved stereo input (numSamples <= kMaxBlock) into interleaved output. */
    void run(const float* input, float* output, int numSamples)
    {
        for (int ch = 0; ch < kChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                audioIn[ch][static_cast<std::size_t>(i)] = input[i * kChannels + ch];

        for (auto& sequence : inputSequences)
        {
            sequence.get()->atom = {sizeof(LV2_Atom_Sequence_Body), sequenceType};
            sequence.get()->body = {0, 0};
        }
        for (auto& sequence : outputSequences)
            sequence.get()->atom = {static_cast<std::uint32_t>(kSequenceBytes - sizeof(LV2_Atom)), chunkType};

        lilv_instance_run(instance, static_cast<std::uint32_t>(numSamples));

        for (int ch = 0; ch < kChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                output[i * kChannels + ch] = audioOut[ch][static_cast<std::size_t>(i)];
    }

    /** Runs one block of silence (numSamples <= kMaxBlock), whose output is not kept. */
    void runSilence(int numSamples)
    {
        const std::vector<float> silence(kMaxBlock * kChannels, 0.0f);
        std::vector<float> output(silence.size());
        run(silence.data(), output.data(), numSamples);
    }

private:
    void connectPorts(LilvWorld* world, const LilvPlugin* plugin)
    {
        LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
        LilvNode* controlClass = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
        LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);

        const auto numPorts = lilv_plugin_get_num_ports(plugin);
        controls.resize(numPorts, 0.0f);
        std::vector<float> defaults(numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());

        for (std::uint32_t index = 0; index < numPorts; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
            const bool isInput = lilv_port_is_a(plugin, port, inputClass);
            void* data = nullptr;
            if (lilv_port_is_a(plugin, port, audioClass))
            {
                auto& buffers = isInput ? audioIn : audioOut;
                buffers.emplace_back(kMaxBlock, 0.0f);
                data = buffers.back().data();
            }
            else if (lilv_port_is_a(plugin, port, atomClass))
            {
                auto& sequences = isInput ? inputSequences : outputSequences;
                sequences.emplace_back(); // moving a Sequence keeps its storage where it is
                data = sequences.back().get();
            }
            else if (lilv_port_is_a(plugin, port, controlClass))
            {
                controls[index] = std::isnan(defaults[index]) ? 0.0f : defaults[index];
                data = &controls[index];
            }
            lilv_instance_connect_port(instance, index, data);
        }

        for (auto* node : {audioClass, controlClass, atomClass, inputClass})
            lilv_node_free(node);
        if (lilv_plugin_has_latency(plugin))
            latencyPort = lilv_plugin_get_latency_port_index(plugin);
    }

    float sampleRate;
    int minBlock = 1, maxBlock = kMaxBlock;
    LV2_URID sequenceType = 0, chunkType = 0, objectUrid = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<Sequence> inputSequences, outputSequences;
    std::vector<float> controls;
    std::uint32_t latencyPort = UINT32_MAX;
};

/** Runs interleaved stereo audio through the instance in blocks of kBlock; returns the output. */
std::vector<float> process(Instance& instance, const std::vector<float>& input)
{
    std::vector<float> output(input.size(), 0.0f);
    const int frames = static_cast<int>(input.size() / kChannels);
    for (int start = 0; start < frames; start += kBlock)
    {
        const int count = std::min(kBlock, frames - start);
        instance.run(input.data() + start * kChannels, output.data() + start * kChannels, count);
    }
    return output;
}

bool resetCheck(LilvWorld* world, const LilvPlugin* plugin, double rate, UridMap& urids)
{
    Instance instance(world, plugin, rate, urids);
    if (!instance.isValid())
        return false;

    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> loud(static_cast<std::size_t>(2 * rate) * kChannels);
    for (auto& sample : loud)
        sample = noise(random);

    instance.activate();
    process(instance, loud);
    instance.deactivate();
    instance.activate();
    const auto after = process(instance, std::vector<float>(loud.size(), 0.0f));
    instance.deactivate();

    float peak = 0.0f;
    for (const float sample : after)
        peak = std::max(peak, std::abs(sample));
    const double peakDb = 20.0 * std::log10(std::max(peak, 1.0e-30f));
    const bool quiet = peakDb < -120.0;
    std::cout << "LV2 re-activation after loud noise: silence peaks at " << peakDb << " dBFS"
              << (quiet ? "" : ": FAIL: the old sound comes back (limit -120 dBFS)") << "\n";
    return quiet;
}

bool renderAfterLatencyProbe(LilvWorld* world, const LilvPlugin* plugin, double rate, UridMap& urids,
                             const char* inputPath, const char* outputPath)
{
    std::ifstream in(inputPath, std::ios::binary);
    std::vector<float> input;
    for (float sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        input.push_back(sample);
    if (input.empty() || input.size() % kChannels != 0)
    {
        std::cerr << inputPath << ": not interleaved stereo 32-bit floats\n";
        return false;
    }

    Instance instance(world, plugin, rate, urids);
    if (!instance.isValid())
        return false;

    instance.activate();
    instance.runSilence(kMaxBlock);
    instance.deactivate();
    const auto latency = instance.reportedLatency();
    std::cout << "LV2 latency port: " << latency << " samples\n";
    if (latency <= 0)
        return false;

    // Compensated as a host does: the input runs on by the latency in silence, and the output
    // starts that much later.
    auto padded = input;
    padded.resize(input.size() + static_cast<std::size_t>(latency) * kChannels, 0.0f);
    instance.activate();
    auto output = process(instance, padded);
    instance.deactivate();
    output.erase(output.begin(), output.begin() + latency * kChannels);

    std::ofstream out(outputPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(output.data()),
              static_cast<std::streamsize>(output.size() * sizeof(float)));
    return static_cast<bool>(out);
}

/** True when, while an instance runs without a window, none of the X libraries JUCE loads for
    windows alone (and this host does not link) is in the process: the plug-in must leave X to its
    window. JUCE unloads them with its last instance, so one is alive while this looks. */
bool leftXAloneCheck(LilvWorld* world, const LilvPlugin* plugin, double rate, UridMap& urids)
{
    Instance instance(world, plugin, rate, urids);
    if (!instance.isValid())
        return false;
    instance.activate();
    instance.runSilence(kBlock);

    bool alone = true;
    for (const char* library : {"libXcursor.so.1", "libXinerama.so.1", "libXrandr.so.2"})
        if (void* loaded = dlopen(library, RTLD_LAZY | RTLD_NOLOAD))
        {
            dlclose(loaded);
            std::cout << "LV2 instance without a window: FAIL: the plug-in loaded " << library << "\n";
            alone = false;
        }
    if (alone)
        std::cout << "LV2 instance without a window: no X library loaded\n";
    instance.deactivate();
    return alone;
}

/** The plug-in's window (its X11 UI, from the same library), embedded in a top-level window of ours
    as hosts embed it, and driven by the host's idle calls. */
class EmbeddedWindow
{
public:
    EmbeddedWindow(Display* displayToUse, const LilvPlugin* plugin, Instance& instance, UridMap& urids)
        : display(displayToUse)
    {
        const LilvUIs* uis = lilv_plugin_get_uis(plugin);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
        // The library stays loaded: lilv's instance of the plug-in runs from it too.
        void* library = dlopen(binary, RTLD_NOW);
        const auto descriptorFunction =
            library != nullptr
                ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"))
                : nullptr;
        descriptor = descriptorFunction != nullptr ? descriptorFunction(0) : nullptr;

        // At the size the plug-in's window opens at.
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1152, 647, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);

        LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        LV2_Feature instanceAccess{LV2_INSTANCE_ACCESS_URI, instance.getHandle()};
        LV2_Feature mapFeature{LV2_URID__map, &urids.mapFeature};
        const LV2_Feature* features[] = {&parentFeature, &instanceAccess, &mapFeature, nullptr};
        if (descriptor != nullptr)
        {
            handle = descriptor->instantiate(
                descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin)), bundle,
                [](LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr, &widget,
                features);
            idle =
                static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        }
        lilv_free(binary);
        lilv_free(bundle);
    }

    ~EmbeddedWindow()
    {
        if (handle != nullptr)
            descriptor->cleanup(handle);
        XDestroyWindow(display, parent);
        XSync(display, False);
    }

    bool isValid() const { return handle != nullptr && widget != nullptr && idle != nullptr; }

    /** Lets the window handle its events and messages, as hosts do from their GUI loop. */
    void runIdle() { idle->idle(handle); }

    bool isShowing() const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window(), &attributes) != 0 &&
               attributes.map_state == IsViewable && attributes.width > 0;
    }

    /** Clicks at a point given as fractions of the window's width and height. */
    void click(double x, double y)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window(), &attributes);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window(), DefaultRootWindow(display),
                              static_cast<int>(x * attributes.width), static_cast<int>(y * attributes.height),
                              &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }

private:
    Window window() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)); }

    Display* display;
    const LV2UI_Descriptor* descriptor = nullptr;
    Window parent = 0;
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
};

/** The "Next preset" button, as fractions of the window's size: the right end of the preset bar at
    the top of the picture (x 1151 and y 131 in the window's 1920 x 1080 design). */
constexpr double kNextPresetX = 1151.0 / 1920.0, kNextPresetY = 131.0 / 1080.0;

/** Runs blocks of silence with the window's idle calls in between, for up to `milliseconds`; returns
    whether a block sent state:StateChanged. With `stopWhenSent`, it returns at the first one. */
bool watchForStateChange(EmbeddedWindow& window, Instance& instance, LV2_URID stateChanged, int milliseconds,
                         bool stopWhenSent)
{
    std::vector<float> silence(kBlock * kChannels, 0.0f), output(silence.size());
    bool sent = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end && !(sent && stopWhenSent))
    {
        window.runIdle();
        instance.run(silence.data(), output.data(), kBlock);
        sent = instance.sentObject(stateChanged) || sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return sent;
}

bool stateChangedCheck(const LilvPlugin* plugin, Instance& instance, UridMap& urids, Display* display)
{
    const auto stateChanged = urids.map(LV2_STATE__StateChanged);
    EmbeddedWindow window(display, plugin, instance, urids);
    if (!window.isValid())
    {
        std::cerr << "the plug-in's window could not be opened\n";
        return false;
    }

    const auto start = std::chrono::steady_clock::now();
    while (!window.isShowing() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        window.runIdle();
    const bool sentOnOpening = watchForStateChange(window, instance, stateChanged, 1000, false);
    // On a loaded machine the window may still be settling when the first click arrives and let it
    // go by; a click it takes loads the next preset, and any preset load must tell the host.
    bool sentOnPresetLoad = false;
    for (int attempt = 0; attempt < 5 && !sentOnPresetLoad; ++attempt)
    {
        window.click(kNextPresetX, kNextPresetY);
        sentOnPresetLoad = watchForStateChange(window, instance, stateChanged, 2000, true);
    }

    std::cout << "LV2 window: state:StateChanged " << (sentOnOpening ? "sent" : "not sent") << " on opening, "
              << (sentOnPresetLoad ? "sent" : "not sent") << " after a preset load"
              << (!sentOnOpening && sentOnPresetLoad ? "" : ": FAIL") << "\n";
    return !sentOnOpening && sentOnPresetLoad;
}

bool stateChangedCheck(LilvWorld* world, const LilvPlugin* plugin, double rate, UridMap& urids)
{
    Display* display = hasXDisplayForWindows() ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr)
    {
        std::cerr << "the window check needs an X display\n";
        return false;
    }

    bool passed = false;
    {
        Instance instance(world, plugin, rate, urids);
        if (instance.isValid())
        {
            instance.activate();
            passed = stateChangedCheck(plugin, instance, urids, display);
            instance.deactivate();
        }
    }
    XCloseDisplay(display);
    return passed;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr
            << "usage: ondrel-lv2-activate-check BUNDLE_DIR PLUGIN_URI SAMPLE_RATE INPUT.f32 OUTPUT.f32\n";
        return 2;
    }
    const double rate = std::atof(argv[3]);

    LilvWorld* world = lilv_world_new();
    std::string bundlePath = argv[1];
    if (bundlePath.back() != '/')
        bundlePath += '/';
    // Only this bundle: an installed copy elsewhere may be older than this build.
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, bundlePath.c_str());
    lilv_world_load_bundle(world, bundle);
    LilvNode* uri = lilv_new_uri(world, argv[2]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);

    bool passed = plugin != nullptr;
    if (plugin == nullptr)
        std::cerr << argv[2] << " not found in " << bundlePath << "\n";
    else
    {
        UridMap urids;
        passed = resetCheck(world, plugin, rate, urids);
        passed = renderAfterLatencyProbe(world, plugin, rate, urids, argv[4], argv[5]) && passed;
        passed = leftXAloneCheck(world, plugin, rate, urids) && passed;
        passed = stateChangedCheck(world, plugin, rate, urids) && passed;
    }

    lilv_node_free(uri);
    lilv_node_free(bundle);
    lilv_world_free(world);
    return passed ? 0 : 1;
}
