#ifndef KYRX_GLO_IMMEDIATE_H
#define KYRX_GLO_IMMEDIATE_H

// Immediate-mode helpers: hand the library's vectors, matrices and colours
// to OpenGL without copying.

#include "kyrx/math/Color.h"
#include "kyrx/math/Matrix.h"
#include "kyrx/math/Vector.h"

#include <GL/glew.h>

namespace kyrx {
namespace glo {

inline void Color(kyrx::Color const& color) { glColor4fv(color.front()); }

inline void Vertex(kyrx::Vector<float, 3u> const& v) { glVertex3fv(v.front()); }
inline void Vertex(kyrx::Vector<double, 3u> const& v) { glVertex3dv(v.front()); }

inline void Normal(kyrx::Vector<float, 3u> const& n) { glNormal3fv(n.front()); }

inline void Translate(kyrx::Vector<double, 3u> const& t) { glTranslated(t[0], t[1], t[2]); }

/// The matrix's column-major order is OpenGL's.
inline void LoadMatrix(kyrx::Matrix<float, 4u, 4u> const& m) { glLoadMatrixf(m.front()); }
inline void MultMatrix(kyrx::Matrix<float, 4u, 4u> const& m) { glMultMatrixf(m.front()); }

} // namespace glo
} // namespace kyrx

#endif
