#include "QVIImageFilter.h"

namespace Quovane {

QVIImageFilter::~QVIImageFilter() { releasePreviousStage(); }

QVStatusCode QVIImageFilter::initialize(QVIImageStage* previous)
{
    if (previous)
        previous->addReference();
    // Released after the new reference is taken, so initialising with the same stage keeps it alive.
    releasePreviousStage();
    m_previous = previous;
    return QV_STATUS_SUCCESS;
}

void QVIImageFilter::releasePreviousStage()
{
    QVIImageStage* previous = m_previous;
    m_previous = nullptr;
    if (previous)
        previous->release();
}

}  // namespace Quovane
