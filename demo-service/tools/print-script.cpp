// Prints the scripted call's lines for the build step that renders them as speech (audio/render-call.sh):
// "length<TAB>ms", then one "startMs<TAB>endMs<TAB>speakerId<TAB>text" line per utterance.

#include "CallScript.h"

#include <cstdio>

int main()
{
    const CallScript &call = CallScript::discoveryCall();
    int lineCount = static_cast<int>(call.lines().size());
    std::printf("length\t%lld\n", static_cast<long long>(call.recordingLengthMs(lineCount)));
    for (int line = 0; line < lineCount; ++line) {
        TranscriptChunk chunk = call.chunk(line);
        std::printf("%lld\t%lld\t%s\t%s\n", static_cast<long long>(call.lineStartMs(line)),
                    static_cast<long long>(call.lineEndMs(line)), chunk.speakerId.c_str(), chunk.text.c_str());
    }
    return 0;
}
