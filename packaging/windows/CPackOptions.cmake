# Read by cpack before it makes each Windows package: the tools it runs (makensis, the
# zip writer) stamp what they make with the build's one time, where they stamp a time.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TARNOVEL_SOURCE_DATE_EPOCH}")
