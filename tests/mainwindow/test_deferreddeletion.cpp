// A window's deletion put off while one of its handlers waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "deferreddeletion.h"

namespace {
// Every event reaches the DeletionDeferral first. When postpone() returns true, the || skips
// QObject::event, so that event is neither handled nor acted on here. This is how a held-back
// DeferredDelete leaves the object alive.
class Deferring : public QObject {
public:
    DeletionDeferral deletion{this};

protected:
    bool event(QEvent* event) override { return deletion.postpone(event) || QObject::event(event); }
};

// Sends only the queued DeferredDelete events, for all receivers, at once. Other posted events,
// such as the User event below, stay queued.
void deliverDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DeletionDeferral, APutOffDeletionTakesPlaceOnceTheHandlerReturns) {
    // The same check runs twice. The second pass posts an unrelated event to the owner while the
    // hold still lives, so it is queued when the hold ends.
    for (const bool otherEventQueued : {false, true}) {
        SCOPED_TRACE(otherEventQueued ? "with another event queued" : "alone");
        QPointer<Deferring> owner(new Deferring);
        {
            // The guard lives until the closing brace. The deletion requested next has to survive
            // deliverDeletes() for as long as the guard does.
            const auto waiting = owner->deletion.hold();
            owner->deleteLater();
            deliverDeletes();
            ASSERT_FALSE(owner.isNull()) << "its handler still waits";
            // Events of its own still queued when the handler returns (a repaint, a layout) must
            // not swallow the deletion.
            if (otherEventQueued)
                QCoreApplication::postEvent(owner, new QEvent(QEvent::User));
        }
        deliverDeletes();
        EXPECT_TRUE(owner.isNull());
        // A null QPointer gives nullptr here, and deleting that does nothing. The owner is freed
        // only if the expectation above failed.
        delete owner.data();
    }
}

TEST(DeletionDeferral, NestedHandlersKeepTheOwnerUntilTheLastReturns) {
    QPointer<Deferring> owner(new Deferring);
    {
        const auto outer = owner->deletion.hold();
        {
            const auto inner = owner->deletion.hold();
            owner->deleteLater();
            deliverDeletes();
        }
        // The inner guard is gone but the outer one still holds, so this delivery must leave the
        // owner alive.
        deliverDeletes();
        EXPECT_FALSE(owner.isNull());
    }
    deliverDeletes();
    EXPECT_TRUE(owner.isNull());
    delete owner.data();
}
} // namespace
