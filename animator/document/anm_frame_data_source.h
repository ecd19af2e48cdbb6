#pragma once
// The data that carries frames to the clipboard and through drag and drop: the frame
// format block, offered only in the frame format and made when a consumer first asks.

#include <QMimeData>

#include <cstdint>
#include <vector>

class AnmFrame;

class CAnmFrameDataSource : public QMimeData {
  public:
    /// Deferred: remembers the frames, whose records are made at the first rendering (so a
    /// drag carries the frames as they are when the target asks). Otherwise makes the
    /// records now and returns whether every frame gave one.
    bool SetFrames(const std::vector<AnmFrame*>& frames, bool deferred);

    /// The frame format block, made from pending frames first; empty when there are no
    /// records.
    std::vector<uint8_t> OnRenderGlobalData() const;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    mutable std::vector<uint8_t> m_block;
    mutable std::vector<AnmFrame*> m_pending;
    mutable bool m_hasPending = false;
};
