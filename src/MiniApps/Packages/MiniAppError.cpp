/*
 * Builds platform errors and picks an error's text, a package rule's description coming first.
 */
#include "MiniAppError.h"

MiniAppError MiniAppError::platform(const QString &description)
{
    MiniAppError error;
    error.m_platformDescription = description;
    return error;
}

QString MiniAppError::description() const
{
    return m_validation ? m_validation->description() : m_platformDescription;
}
