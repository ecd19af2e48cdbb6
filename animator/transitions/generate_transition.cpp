/*
 * Turns a transition request into a finished list of timed frames. GenerateTransition checks the
 * request, validates the frame count for the picture size and the kind, and passes the work to the
 * generator that run_generator picks by kind code. Once the list is complete, the requested
 * seconds are spread over its frames as delays. Failures come back as false, some of them with a
 * message through the optional callback.
 */
#include "animator/transitions/generate_transition.h"

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/transitions/transition_generators.h"
#include "animator/transitions/transition_kinds.h"
#include "animator/transitions/transition_time.h"

namespace {

bool run_generator(TransitionFrames& list, const TransitionRequest& r) {
    // The three pointers are used without a test here; GenerateTransition has already refused a
    // request that lacks one of them.
    AttributeFrame& a = *r.attribute;
    const dDirectImage& start = *r.start;
    const dDirectImage& end = *r.end;
    switch (r.kind) {
    case 1:
        return MakeBlendTransition(list, a, r.frames, start, end, r.options, r.startTransparent,
                                   r.endTransparent, r.progress);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 33:
    case 34:
    case 65:
    case 66:
        return MakeWipeTransition(list, a, start, end, r.kind, r.frames, r.options,
                                  r.endTransparent, r.progress);
    case 129:
    case 130:
    case 131:
    case 132:
        return MakeScrollTransition(list, a, start, end, r.kind, r.frames, r.options, r.progress);
    case 267:
    case 268:
    case 269:
    case 270:
        return MakeEffectBlendTransition(list, a, start, r.kind, r.frames, r.options, r.progress);
    case 515:
    case 516:
        return MakeRotateTransition(list, a, start, r.kind, r.frames, r.options, r.progress);
    default:
        // Any code not listed above lands here, and MakeEffectTransition returns false when it has
        // no effect for it.
        return MakeEffectTransition(list, a, start, r.kind, r.frames, r.options, r.progress);
    }
}

bool is_known(int kind) {
    for (const TransitionKindRow& row : TransitionKindTable)
        if (row.code == kind) return true;
    return false;
}

} // namespace

bool ValidateTransitionFrames(const AttributeFrame& attribute, int kind, int frames,
                              const TransitionMessage& message) {
    const TransitionCheck check =
        CheckTransitionFrames(attribute.GetWidth(), attribute.GetHeight(), kind, frames);
    if (!check.accepted && !check.message.empty() && message) message(check.message);
    return check.accepted;
}

bool DistributeTransitionTime(TransitionFrames& list, int seconds) {
    if (list.empty()) return false;
    // The delays are worked out from the number of frames really in the list, so this must run
    // after generation; the loop needs one delay per frame.
    const std::vector<int> delays = TransitionDelays(int(list.size()), seconds);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetDelay(delays[i]);
    return true;
}

bool GenerateTransition(TransitionFrames& list, const TransitionRequest& request,
                        const TransitionMessage& message) {
    if (!request.attribute || !request.start || !request.end) {
        if (message) message(kTransitionFailed);
        return false;
    }
    // A request with a missing pointer leaves the caller's list as it was; any later failure has
    // already dropped the old frames.
    list.clear();
    if (!ValidateTransitionFrames(*request.attribute, request.kind, request.frames, message))
        return false;
    // This refusal passes no message on, unlike a failed generator below.
    if (!is_known(request.kind)) return false;
    if (!run_generator(list, request)) {
        if (message) message(kTransitionFailed);
        return false;
    }
    DistributeTransitionTime(list, request.seconds);
    return true;
}
