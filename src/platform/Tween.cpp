/*
 * Passes settings, queries and kills to the owning Tweener under the stored id. A
 * default-constructed handle has no owner, so its setters do nothing.
 */
#include "platform/Tween.h"

#include "platform/Sequence.h"
#include "platform/Tweener.h"

Tween& Tween::SetDelay(float seconds) {
    if (owner_) {
        owner_->SetDelay(id_, seconds);
    }
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (owner_) {
        owner_->SetEase(id_, ease);
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (owner_) {
        owner_->SetLoops(id_, loops, type);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (owner_) {
        owner_->SetOnComplete(id_, std::move(callback));
    }
    return *this;
}

// The handle caches no state, so copies of it give the same answer.
bool Tween::IsActive() const {
    return owner_ && owner_->IsActive(id_);
}

void Tween::Kill() {
    if (owner_) {
        owner_->Kill(id_);
    }
}
