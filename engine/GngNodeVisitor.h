// The walker's interface: each node class's accept calls the one visit operation named
// for it; every operation does nothing here, and a visitor that wants to descend into a
// group calls the group's traverse itself.
#pragma once

class GngNode;
class GngGroup;
class GngRenderNode;
class GngTextLabel;
class GngIndexRender;
class GngTransform;
class GngLinearControl;
class GngQuaternionAnim;
class GngTranslateAnim;
class GngLODGroup;
class GngVertexArrayGroup;
class GngLightSource;
class GngDistSortedGroup;

class GngNodeVisitor
{
public:
    virtual ~GngNodeVisitor() = default;

    virtual void visitNode(GngNode&) {}
    virtual void visitGroup(GngGroup&) {}
    virtual void visitRenderNode(GngRenderNode&) {}
    virtual void visitTextLabel(GngTextLabel&) {}
    virtual void visitIndexRender(GngIndexRender&) {}
    virtual void visitTransform(GngTransform&) {}
    virtual void visitLinearControl(GngLinearControl&) {}
    virtual void visitQuaternionAnim(GngQuaternionAnim&) {}
    virtual void visitTranslateAnim(GngTranslateAnim&) {}
    virtual void visitLODGroup(GngLODGroup&) {}
    virtual void visitBillboard(GngGroup&) {}
    virtual void visitVertexArrayGroup(GngVertexArrayGroup&) {}
    virtual void visitImpostor(GngGroup&) {}
    virtual void visitLightSource(GngLightSource&) {}
    virtual void visitDistSortedGroup(GngDistSortedGroup&) {}
};
