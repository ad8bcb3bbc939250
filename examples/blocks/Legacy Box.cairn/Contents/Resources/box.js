/* legacy box %id% */
