# Warnings on everywhere; the ones that point at real faults stop the build.
add_compile_options(
  -Wall -Wextra
  -Werror=return-type -Werror=uninitialized
  -Werror=delete-non-virtual-dtor
  -Werror=format -Werror=shadow=local -Werror=init-self -Werror=implicit-fallthrough
  -Werror=reorder -Werror=non-virtual-dtor -Werror=overloaded-virtual -Werror=pessimizing-move
)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # GCC-only names above are ignored by clang with a warning; keep the log readable.
  add_compile_options(-Wno-unknown-warning-option)
endif()
