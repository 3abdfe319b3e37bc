#pragma once

class GlyvexImage;
class GlyvexKMMultipassRender;
class GlyvexNode;

// Side results of a render: a delegate handed to GlyvexKMMultipassRender::kmRenderTree that
// implements this interface is shown each node's result as soon as the node has rendered (the image
// is valid during the call only). Delegates that do not implement it are not called.
class GlyvexSideBusDelegate {
public:
    virtual ~GlyvexSideBusDelegate();
    virtual void multipassRenderDidRenderNode(const GlyvexKMMultipassRender& renderer, const GlyvexNode& node,
                                              const GlyvexImage& result) = 0;
};
