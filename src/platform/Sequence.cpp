/*
 * Forwards each call, with the stored id, to the owning Tweener, which holds the sequence itself.
 * A default-constructed handle has no owner: its setters do nothing and its queries give false or
 * 0.
 */
#include "platform/Sequence.h"

#include "platform/Tweener.h"

// Inserts at the current duration: if the sequence is 1.5 seconds long, the tween is placed at
// 1.5.
Sequence& Sequence::Append(const Tween& tween) {
    if (owner_) {
        owner_->SequenceInsert(id_, owner_->SequenceDuration(id_), tween.Id());
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (owner_) {
        owner_->SequenceAppendInterval(id_, seconds);
    }
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    if (owner_) {
        owner_->SequenceInsert(id_, atSeconds, tween.Id());
    }
    return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
    if (owner_) {
        owner_->SetDelay(id_, seconds);
    }
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    if (owner_) {
        owner_->SetOnComplete(id_, std::move(callback));
    }
    return *this;
}

bool Sequence::IsActive() const {
    return owner_ && owner_->IsActive(id_);
}

void Sequence::Kill() {
    if (owner_) {
        owner_->Kill(id_);
    }
}

float Sequence::Duration() const {
    return owner_ ? owner_->SequenceDuration(id_) : 0.0f;
}
