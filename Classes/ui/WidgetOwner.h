#pragma once
// What the widgets of ui/ tell the node they sit on: a list's row or load-more was tapped, a
// tab was chosen, a dialog button was pressed, a download ended. A widget looks for this
// interface on its parent and logs when there is none; the screens (BaseLayer) implement it
// with empty defaults. The widget never owns its owner: the parent owns the widget.

class WidgetOwner {
public:
    virtual void itemClickCallback(int index) = 0;
    virtual void loadmoreCallback() = 0;
    virtual void tabCallback(int index) = 0;
    // A dialog button was pressed: the button's tag and the kind the dialog was made with.
    virtual void tabCallback(int tag, int kind) = 0;
    // The running download failed, or reached 100 % and stopped.
    virtual void downloadCallback() = 0;

protected:
    ~WidgetOwner() = default;
};
