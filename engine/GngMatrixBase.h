// The common body of GngMatrix (float) and GngMatrixd (double): a 4x4 matrix in OpenGL
// column order (element 4 * column + row) with a kind mask that says how it was built,
// so that most inverses take a cheap rule instead of a general elimination.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

namespace GngKind {
constexpr uint32_t identity = 0;
constexpr uint32_t rotation = 0x1;
constexpr uint32_t uniformScale = 0x2;
constexpr uint32_t translation = 0x4;
constexpr uint32_t projectiveRow = 0x10;
constexpr uint32_t notInvertible = 0x600;
// What the cheap inverse understands; any other bit needs the general inverse.
constexpr uint32_t affineBits = 0x17;
// Given by the camera to projection and view matrices it builds.
constexpr uint32_t general = 0xff;
} // namespace GngKind

template <class T>
class GngMatrixBase
{
public:
    T m[16];
    uint32_t kind = 0;

    GngMatrixBase() { makeIdentity(); }

    T& operator[](int i) { return m[i]; }
    T operator[](int i) const { return m[i]; }
    // Row r, column c.
    T& at(int r, int c) { return m[4 * c + r]; }
    T at(int r, int c) const { return m[4 * c + r]; }
    const T* data() const { return m; }

    void makeIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? T(1) : T(0);
        kind = GngKind::identity;
    }

    void makeTranslation(T x, T y, T z)
    {
        makeIdentity();
        m[12] = x;
        m[13] = y;
        m[14] = z;
        kind = GngKind::translation;
    }

    // this = a x b (b applied first); safe when this is a or b.
    void multiply(const GngMatrixBase& a, const GngMatrixBase& b)
    {
        T r[16];
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                r[4 * c + row] = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] +
                                 a.m[8 + row] * b.m[4 * c + 2] + a.m[12 + row] * b.m[4 * c + 3];
        if (r[15] != T(1)) {
            T w = r[15];
            for (T& value : r)
                value /= w;
        }
        uint32_t k = a.kind | b.kind;
        for (int i = 0; i < 16; ++i)
            m[i] = r[i];
        kind = k;
    }

    // Inverse in place by the kind bits. False (unchanged) for a kind outside the affine
    // bits; false with kind notInvertible when a projective-row matrix is degenerate.
    bool invertAffine()
    {
        if (kind & ~GngKind::affineBits)
            return false;
        if (kind & GngKind::uniformScale) {
            T s2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    at(r, c) /= s2;
        }
        if (kind & GngKind::rotation) {
            std::swap(m[1], m[4]);
            std::swap(m[2], m[8]);
            std::swap(m[6], m[9]);
        }
        bool hasTranslation = kind & GngKind::translation;
        bool hasProjective = kind & GngKind::projectiveRow;
        if (!hasTranslation && !hasProjective)
            return true;
        T t[3] = {m[12], m[13], m[14]};
        T u[3] = {0, 0, 0};
        T v[3] = {0, 0, 0};
        if (hasTranslation) {
            for (int r = 0; r < 3; ++r)
                u[r] = at(r, 0) * t[0] + at(r, 1) * t[1] + at(r, 2) * t[2];
            m[12] = -u[0];
            m[13] = -u[1];
            m[14] = -u[2];
        }
        if (hasProjective) {
            T p[3] = {m[3], m[7], m[11]};
            for (int c = 0; c < 3; ++c)
                v[c] = p[0] * at(0, c) + p[1] * at(1, c) + p[2] * at(2, c);
            m[3] = -v[0];
            m[7] = -v[1];
            m[11] = -v[2];
        }
        if (hasTranslation != hasProjective)
            return true;
        T scale = m[15] - (t[0] * v[0] + t[1] * v[1] + t[2] * v[2]);
        if (std::fabs(scale) < T(1e-8)) {
            kind = GngKind::notInvertible;
            return false;
        }
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                at(r, c) = scale * at(r, c) + u[r] * v[c];
        return true;
    }

    // this = inverse of source by Gauss-Jordan elimination with partial pivoting. The
    // source is working storage and is overwritten. A matrix already marked not
    // invertible refuses at once.
    bool invert(GngMatrixBase& source)
    {
        if (kind & GngKind::notInvertible)
            return false;
        makeIdentity();
        for (int col = 0; col < 4; ++col) {
            int pivotRow = col;
            for (int r = col + 1; r < 4; ++r)
                if (std::fabs(source.at(r, col)) > std::fabs(source.at(pivotRow, col)))
                    pivotRow = r;
            if (std::fabs(source.at(pivotRow, col)) < T(1e-8)) {
                kind = GngKind::notInvertible;
                return false;
            }
            if (pivotRow != col)
                for (int c = 0; c < 4; ++c) {
                    std::swap(source.at(pivotRow, c), source.at(col, c));
                    std::swap(at(pivotRow, c), at(col, c));
                }
            for (int r = col + 1; r < 4; ++r)
                eliminate(source, r, col);
        }
        for (int row = 3; row >= 0; --row) {
            T pivot = source.at(row, row);
            for (int c = 0; c < 4; ++c) {
                source.at(row, c) /= pivot;
                at(row, c) /= pivot;
            }
            for (int r = 0; r < row; ++r)
                eliminate(source, r, row);
        }
        if (m[15] != T(1)) {
            T w = m[15];
            for (T& value : m)
                value /= w;
        }
        kind = source.kind;
        return true;
    }

    // this = source inverted by the kind bits (false as invertAffine()).
    bool invertAffine(const GngMatrixBase& source)
    {
        *this = source;
        return invertAffine();
    }

    // this = general inverse of a source that is left as it is.
    bool invert(const GngMatrixBase& source)
    {
        GngMatrixBase work = source;
        return invert(work);
    }

    // The usual in-place inverse: by the kind bits, else the general one on a copy.
    bool invertInPlace()
    {
        if (invertAffine())
            return true;
        GngMatrixBase copy = *this;
        return invert(copy);
    }

    template <class U>
    void setFrom(const GngMatrixBase<U>& other)
    {
        for (int i = 0; i < 16; ++i)
            m[i] = T(other.m[i]);
        kind = other.kind;
    }

private:
    // Row r of source and of this minus factor x row p, so that source(r, p) becomes 0.
    void eliminate(GngMatrixBase& source, int r, int p)
    {
        T factor = source.at(r, p) / source.at(p, p);
        if (factor == T(0))
            return;
        for (int c = 0; c < 4; ++c) {
            source.at(r, c) -= factor * source.at(p, c);
            at(r, c) -= factor * at(p, c);
        }
    }
};
