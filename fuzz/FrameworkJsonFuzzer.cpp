// A page process's message as the window takes it, from any bytes: the check,
// then the framework's parser (FrameworkJson::parse), on a thread whose stack
// holds 256 KiB. The parser recurses once a level, taking about a kilobyte a
// level under the sanitizers, so a message the check lets through to a depth
// of a few hundred levels overflows that stack and crashes the run (the
// message thread's 8 MiB would crash the window at some tens of thousands);
// a message taken is never nested past the check's limit; and a number the
// check lets through to an overflow stops the run under the sanitizers.

#include "FuzzSupport.h"
#include "platform/FrameworkJson.h"

#include <pthread.h>
#include <semaphore.h>

#include <string_view>

using namespace cornavox::fuzz;

namespace
{
constexpr size_t parserStackBytes = 256 * 1024;

/** How deep v nests: 0 for a value, one more for each array or object around it. */
int depthOf (const juce::var& v)
{
    int deepest = 0;
    if (auto* array = v.getArray())
        for (auto& item : *array)
            deepest = juce::jmax (deepest, depthOf (item) + 1);
    if (auto* object = v.getDynamicObject())
        for (auto& property : object->getProperties())
            deepest = juce::jmax (deepest, depthOf (property.value) + 1);
    return deepest;
}

/** The thread that parses, made once: one made for each input would cost
    more than the parse. Each input is handed over and waited for. */
struct ParserThread
{
    std::string_view message;
    sem_t handed, parsed;

    static void* run (void* self)
    {
        auto& thread = *static_cast<ParserThread*> (self);
        for (;;)
        {
            while (sem_wait (&thread.handed) != 0)
                continue;
            juce::var result;
            if (FrameworkJson::parse (thread.message, result))
                require (depthOf (result) <= FrameworkJson::maxDepth, "a message taken is nested within the limit");
            sem_post (&thread.parsed);
        }
        return nullptr;
    }

    void start()
    {
        require (sem_init (&handed, 0, 0) == 0 && sem_init (&parsed, 0, 0) == 0, "the parser's semaphores are made");
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        require (pthread_attr_setstacksize (&attributes, parserStackBytes) == 0, "the parser's stack is set");
        pthread_t thread;
        require (pthread_create (&thread, &attributes, run, this) == 0, "the parser's thread starts");
        pthread_attr_destroy (&attributes);
        pthread_detach (thread);
    }

    void parse (std::string_view bytes)
    {
        message = bytes;
        sem_post (&handed);
        while (sem_wait (&parsed) != 0)
            continue;
    }
};

ParserThread parser;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    parser.start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    parser.parse (std::string_view (reinterpret_cast<const char*> (data), size));
    return 0;
}
